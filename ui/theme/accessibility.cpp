#include "accessibility.h"

#include <QProcess>
#include <QStandardPaths>

Accessibility::Accessibility(bool reduceMotion, QObject *parent)
    : QObject(parent)
    , m_reduceMotion(reduceMotion)
{
}

Accessibility *Accessibility::create(QQmlEngine *, QJSEngine *)
{
    // The engine takes ownership of a singleton it gets from create().
    return new Accessibility(desktopReducesMotion());
}

void Accessibility::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    emit reduceMotionChanged();
}

bool Accessibility::reduceMotionFromGSettings(const QByteArray &output)
{
    return output.trimmed() == "false";
}

bool Accessibility::desktopReducesMotion()
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return false;
    QProcess process;
    process.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                              QStringLiteral("enable-animations")});
    // A desktop without GNOME's schema answers at once with an error; a hung D-Bus must not
    // hold up the first frame for long.
    if (!process.waitForFinished(1000)) {
        process.kill();
        process.waitForFinished(100);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    return reduceMotionFromGSettings(process.readAllStandardOutput());
}

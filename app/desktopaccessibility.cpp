#include "desktopaccessibility.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace DesktopAccessibility {

bool reduceMotionFromGSettings(const QByteArray &output)
{
    return output.trimmed() == "false";
}

bool reducesMotion()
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

}

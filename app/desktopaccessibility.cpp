#include "desktopaccessibility.h"

#include <QStandardPaths>
#include <QStringList>

namespace DesktopAccessibility {

bool reduceMotionFromGSettings(const QByteArray &output)
{
    return output.trimmed() == "false";
}

ReduceMotionQuestion::ReduceMotionQuestion()
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return;
    m_process.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                                QStringLiteral("enable-animations")});
    m_asked = true;
}

ReduceMotionQuestion::~ReduceMotionQuestion()
{
    // A hung D-Bus must not hold up the app's exit either.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(100);
    }
}

bool ReduceMotionQuestion::answer(int waitMs)
{
    if (!m_asked)
        return false;
    // A reply already in counts as well as one that comes within the wait.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(waitMs))
        return false;
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0
            && reduceMotionFromGSettings(m_process.readAllStandardOutput());
}

}

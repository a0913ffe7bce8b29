#include "desktopaccessibility.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <utility>

namespace DesktopAccessibility {

bool reduceMotionFromGSettings(const QByteArray &output)
{
    return output.trimmed() == "false";
}

void askReducesMotion(QObject *context, std::function<void(bool)> answer)
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) {
        QTimer::singleShot(0, context, [answer] { answer(false); });
        return;
    }
    // Waiting for the reply would hold up the first frame by the time a process takes to start;
    // the app starts with motion and the answer follows within milliseconds.
    auto *process = new QProcess(context);
    auto answered = std::make_shared<bool>(false);
    const auto finish = [process, answer, answered](bool reduce) {
        if (std::exchange(*answered, true))
            return;
        answer(reduce);
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, context, [process, finish](int exitCode, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit && exitCode == 0 && reduceMotionFromGSettings(process->readAllStandardOutput()));
    });
    QObject::connect(process, &QProcess::errorOccurred, context, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    // A desktop without GNOME's schema answers at once with an error; a hung D-Bus must not
    // keep the question open.
    QTimer::singleShot(1000, process, [process, finish] {
        process->kill();
        finish(false);
    });
    process->start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                               QStringLiteral("enable-animations")});
}

}

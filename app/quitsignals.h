#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (how a logout, a service manager or the phone's system ends
// an app) into a quit of the event loop, so that the app ends as a window close ends it: with
// every save written out and exit status 0. A second signal while the app is quitting ends it at
// once, the system's default way.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    // Installs the handlers; only one instance may exist at a time.
    explicit QuitSignals(QObject *parent = nullptr);
    // Puts the system's default handlers back.
    ~QuitSignals() override;
    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

    // False when the handlers could not be installed (no pipe could be made).
    [[nodiscard]] bool isInstalled() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // On the GUI thread, just before the event loop is told to quit.
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

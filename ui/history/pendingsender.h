#pragma once

// Sends the photos that wait for a diagnosis, by itself and not tied to any screen: at start,
// when the network comes back, and again after a failure with a growing pause (while the
// network cannot be told, or is there but the service is not). One photo at a time, oldest
// first; a photo the service refused waits for the farmer. The farmer's "Enviar ahora" and
// "Descartar" act through it too.

#include "handedsingleton.h"
#include "reachability.h"

#include <QCoroTask>
#include <QJSEngine>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

class AppState;
class RequestControl;
struct PendingDiagnosis;

class PendingSender : public QObject
{
    Q_OBJECT
    // The id of the photo going out now; empty while none is.
    Q_PROPERTY(QString sendingId READ sendingId NOTIFY sendingChanged)

public:
    static constexpr int firstRetryMs = 2000;
    static constexpr int longestRetryMs = 20000;

    // Both must outlive the sender or be gone before it acts; reachability may be null (unknown).
    PendingSender(AppState *state, Reachability *reachability, QObject *parent = nullptr);
    ~PendingSender() override;

    // Sends what waits, unless the network is known to be down.
    void start();

    [[nodiscard]] QString sendingId() const;
    [[nodiscard]] bool isSending() const { return !m_sending.isNull(); }
    // How long the next automatic try waits.
    [[nodiscard]] int retryDelay() const { return m_retryMs; }

    // The farmer's tap: this photo goes next, whatever the network or an earlier refusal says.
    Q_INVOKABLE void sendNow(const QString &id);
    // Forgets the photo; one going out is ended and its answer, should one come, makes nothing.
    Q_INVOKABLE void discard(const QString &id);

signals:
    void sendingChanged();

private:
    [[nodiscard]] Reachability::Status status() const;
    void reachabilityChanged();
    void pendingChanged();
    void retryLater();
    void sendNext();
    void finished(const QUuid &id, bool networkFailed);
    static QCoro::Task<> send(QPointer<PendingSender> self, QPointer<AppState> state, PendingDiagnosis entry,
                              QPointer<RequestControl> control, bool offline);

    QPointer<AppState> m_state;
    QPointer<Reachability> m_reachability;
    QTimer m_retry;
    int m_retryMs = firstRetryMs;
    QUuid m_sending;
    QPointer<RequestControl> m_control;
    // Photos the farmer asked to send, in the order asked.
    QList<QUuid> m_asked;
    bool m_started = false;
};

// The app's one sender as the QML singleton PendingSender, handed over before QML starts.
struct PendingSenderForeign : HandedSingleton<PendingSender>
{
    Q_GADGET
    QML_FOREIGN(PendingSender)
    QML_SINGLETON
    QML_NAMED_ELEMENT(PendingSender)
};

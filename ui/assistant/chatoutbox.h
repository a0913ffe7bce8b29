#pragma once

#include "records.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QCoroTask>

#include <algorithm>

#include <optional>

class AppState;
class Reachability;

// Sends the farmer's questions to the assistant, one at a time. A question joins the stored chat
// marked unsent before it leaves and loses the mark only when its answer is there, so closing
// the sheet, losing the signal or killing the app never loses it; what waits is sent again, once,
// when the app starts and whenever the network comes back. Lives as long as the state it serves.
class ChatOutbox : public QObject
{
    Q_OBJECT

public:
    // Shown under a question that got no answer. Never stored, so never sent back as something
    // the assistant said.
    static inline const QString failureAnswer =
        QStringLiteral("No pude responder ahora mismo. Revisa tu conexión y vuelve a intentarlo.");

    // The state's one outbox, made on first use; reachability, when given, replaces the one it
    // listens to.
    [[nodiscard]] static ChatOutbox *of(AppState *state, Reachability *reachability = nullptr);

    // The question being answered now; null when none is.
    [[nodiscard]] QUuid sendingId() const { return m_sendingId; }
    [[nodiscard]] bool isWaiting(const QUuid &questionId) const;

    // Sends the question with this id (an unsent message of the chat), after those before it.
    // One that is already waiting or on its way is not queued again.
    void send(const QUuid &questionId, std::optional<Diagnosis> diagnosis = std::nullopt);
    // Queues every unsent question of the chat, oldest first.
    void sendWaiting();
    // At start: what waits is sent now, unless the phone is known to be offline, in which case
    // it goes when the network comes back.
    void resume();

    // What the assistant would be told was said before the question: the messages ahead of it,
    // without unanswered questions and without the failure text that older versions stored as
    // the assistant's own words.
    [[nodiscard]] static QList<ChatMessage> historyBefore(const QList<ChatMessage> &chat, const QUuid &questionId);

signals:
    void sendingChanged();
    void answered(const QUuid &questionId, const QString &answer, const QStringList &suggestedQuestions);
    void failed(const QUuid &questionId);

private:
    explicit ChatOutbox(AppState *state);
    void setReachability(Reachability *reachability);
    void sendNext();
    static QCoro::Task<> ask(QPointer<ChatOutbox> self, QUuid questionId, std::optional<Diagnosis> diagnosis);
    void finish(const QUuid &questionId, const std::optional<ChatMessage> &answer, const QStringList &suggested);

    struct Queued
    {
        QUuid id;
        std::optional<Diagnosis> diagnosis;
    };

    AppState *m_state;
    QPointer<Reachability> m_reachability;
    QList<Queued> m_queue;
    QUuid m_sendingId;
};

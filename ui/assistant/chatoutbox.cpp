#include "chatoutbox.h"

#include "appstate.h"
#include "brotelaapi.h"
#include "reachability.h"

namespace {

qsizetype indexOf(const QList<ChatMessage> &chat, const QUuid &id)
{
    for (qsizetype i = 0; i < chat.size(); ++i) {
        if (chat.at(i).id == id)
            return i;
    }
    return -1;
}

} // namespace

ChatOutbox *ChatOutbox::of(AppState *state, Reachability *reachability)
{
    if (!state)
        return nullptr;
    auto *outbox = state->findChild<ChatOutbox *>(QString(), Qt::FindDirectChildrenOnly);
    if (!outbox)
        outbox = new ChatOutbox(state);
    if (reachability)
        outbox->setReachability(reachability);
    return outbox;
}

ChatOutbox::ChatOutbox(AppState *state)
    : QObject(state)
    , m_state(state)
{
}

void ChatOutbox::setReachability(Reachability *reachability)
{
    if (reachability == m_reachability)
        return;
    if (m_reachability)
        disconnect(m_reachability, nullptr, this, nullptr);
    m_reachability = reachability;
    connect(reachability, &Reachability::statusChanged, this, [this] {
        if (m_reachability && m_reachability->status() == Reachability::Status::Online)
            sendWaiting();
    });
}

void ChatOutbox::resume()
{
    // Known to be offline, the questions would only fail again; they go when the network does
    // come back. Unknown is worth a try.
    if (m_reachability && m_reachability->status() == Reachability::Status::Offline)
        return;
    sendWaiting();
}

bool ChatOutbox::isWaiting(const QUuid &questionId) const
{
    return m_sendingId == questionId
            || std::any_of(m_queue.begin(), m_queue.end(), [&](const Queued &queued) { return queued.id == questionId; });
}

void ChatOutbox::send(const QUuid &questionId, std::optional<Diagnosis> diagnosis)
{
    if (questionId.isNull() || isWaiting(questionId))
        return;
    m_queue.append(Queued { questionId, std::move(diagnosis) });
    sendNext();
}

void ChatOutbox::sendWaiting()
{
    for (const ChatMessage &message : m_state->chat()) {
        if (message.unsent && message.role == QLatin1String("user"))
            send(message.id);
    }
}

QList<ChatMessage> ChatOutbox::historyBefore(const QList<ChatMessage> &chat, const QUuid &questionId)
{
    const qsizetype end = indexOf(chat, questionId);
    QList<ChatMessage> history;
    for (qsizetype i = 0; i < (end < 0 ? chat.size() : end); ++i) {
        const ChatMessage &message = chat.at(i);
        if (message.unsent || (message.role == QLatin1String("assistant") && message.content == failureAnswer))
            continue;
        history.append(message);
    }
    return history;
}

void ChatOutbox::sendNext()
{
    while (m_sendingId.isNull() && !m_queue.isEmpty()) {
        Queued next = m_queue.takeFirst();
        const QList<ChatMessage> chat = m_state->chat();
        const qsizetype index = indexOf(chat, next.id);
        // Answered meanwhile, or cleared away with the chat: nothing left to send.
        if (index < 0 || !chat.at(index).unsent)
            continue;
        // Sent again without a context of its own: it goes about what it was first asked about.
        if (!next.diagnosis)
            next.diagnosis = chat.at(index).diagnosis;
        m_sendingId = next.id;
        emit sendingChanged();
        ask(this, next.id, std::move(next.diagnosis));
    }
}

QCoro::Task<> ChatOutbox::ask(QPointer<ChatOutbox> self, QUuid questionId, std::optional<Diagnosis> diagnosis)
{
    const QList<ChatMessage> chat = self->m_state->chat();
    const qsizetype index = indexOf(chat, questionId);
    const QString question = index >= 0 ? chat.at(index).content : QString();
    std::optional<BrotelaAPI::AssistantReply> reply;
    try {
        reply = co_await BrotelaAPI::ask(question, self->m_state->province(), self->m_state->language(),
                                         std::move(diagnosis), historyBefore(chat, questionId));
    } catch (...) {
        // Whatever went wrong, the question stays unsent and the fixed failure text shows under it.
    }
    // The outbox goes with the state; an answer that comes after both has nowhere to go.
    if (!self)
        co_return;
    std::optional<ChatMessage> answer;
    if (reply) {
        answer.emplace();
        answer->role = QStringLiteral("assistant");
        answer->content = reply->answer;
    }
    self->finish(questionId, answer, reply ? reply->suggestedQuestions : QStringList());
}

void ChatOutbox::finish(const QUuid &questionId, const std::optional<ChatMessage> &answer, const QStringList &suggested)
{
    if (answer) {
        // The answer goes under its question. A chat cleared meanwhile still gets it, at its end.
        QList<ChatMessage> chat = m_state->chat();
        const qsizetype index = indexOf(chat, questionId);
        if (index >= 0) {
            chat[index].unsent = false;
            chat[index].diagnosis.reset();
            chat.insert(index + 1, *answer);
        } else {
            chat.append(*answer);
        }
        m_state->setChat(chat);
    }
    m_sendingId = QUuid();
    emit sendingChanged();
    if (answer)
        emit answered(questionId, answer->content, suggested);
    else
        emit failed(questionId);
    sendNext();
}

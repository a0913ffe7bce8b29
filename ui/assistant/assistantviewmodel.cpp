/*
 * Ties the chat screen to the stored chat, the outbox and the speech service. A question is first
 * written into the state's chat, then handed to the outbox by its id. Changes to the stored chat
 * come back through chatChanged into the list model, so nothing here edits rows directly. The
 * outbox has already stored an answer when it reports it; what remains here is to renew the
 * suggestions and perhaps read it aloud. State, services and speech arrive through separate hooks,
 * and an action that lacks what it needs does nothing.
 */
#include "assistantviewmodel.h"

#include "appstate.h"
#include "brotelaapi.h"
#include "clipboard.h"
#include "reachability.h"
#include "services.h"
#include "speechservice.h"

namespace {

ChatMessage message(const QString &role, const QString &content)
{
    ChatMessage made;
    made.role = role;
    made.content = content;
    return made;
}

void append(AppState &state, const ChatMessage &message)
{
    QList<ChatMessage> chat = state.chat();
    chat.append(message);
    state.setChat(chat);
}

} // namespace

QStringList AssistantViewModel::defaultSuggestions()
{
    return {
        QStringLiteral("¿Qué hago si llueve mañana?"),
        QStringLiteral("¿Cómo preparo la dosis para 15 L?"),
        QStringLiteral("¿Cuándo debo volver a revisar?"),
    };
}

AssistantViewModel::AssistantViewModel(QObject *parent)
    : ScreenViewModel(Speech::Own, parent)
    , m_suggestions(defaultSuggestions())
{
    // Fires on every change of the row count, so also from 3 to 4 messages, where chatEmpty itself
    // stays false.
    connect(&m_messages, &ChatListModel::countChanged, this, &AssistantViewModel::chatEmptyChanged);
}

AssistantViewModel::~AssistantViewModel()
{
    // A screen taken down without being told it disappeared still leaves nothing recording or talking.
    if (m_speech) {
        m_speech->stopListening();
        m_speech->stopSpeaking();
    }
}

void AssistantViewModel::stateAttached()
{
    attachOutbox();
    if (m_state) {
        connect(m_state, &AppState::chatChanged, this, [this] { m_messages.setMessages(m_state->chat()); });
        connect(m_state, &AppState::provinceChanged, this, &AssistantViewModel::welcomeTextChanged);
    }
    // chatChanged only tells of later changes, so the chat as it stands is loaded by hand; without
    // a state the list is emptied.
    m_messages.setMessages(m_state ? m_state->chat() : QList<ChatMessage>());
    emit welcomeTextChanged();
}

void AssistantViewModel::servicesAttached()
{
    attachOutbox();
}

void AssistantViewModel::attachOutbox()
{
    // Runs from both hooks because state and services may come in either order. Without a state
    // there is no outbox yet; without services it works with no reachability, and the later call
    // finds the same outbox and adds it.
    ChatOutbox *outbox = ChatOutbox::of(m_state, m_services ? m_services->reachability() : nullptr);
    if (outbox != m_outbox) {
        // The outbox belongs to the state and may live on, so its signals to this screen are cut
        // before another takes its place.
        if (m_outbox)
            disconnect(m_outbox, nullptr, this, nullptr);
        m_outbox = outbox;
        if (m_outbox) {
            connect(m_outbox, &ChatOutbox::sendingChanged, this, [this] {
                emit sendingChanged();
                emit canSendChanged();
            });
            connect(m_outbox, &ChatOutbox::answered, this,
                    [this](const QUuid &, const QString &answer, const QStringList &suggested) { answered(answer, suggested); });
        }
    }
    // Told even when the outbox is the same: a newly attached one may already be busy with a
    // question asked before this screen existed.
    emit sendingChanged();
    emit canSendChanged();
}

void AssistantViewModel::speechMade()
{
    connect(m_speech.get(), &SpeechService::listeningChanged, this, &AssistantViewModel::listeningChanged);
    // The field shows the dictation as it grows; only the farmer sends it.
    connect(m_speech.get(), &SpeechService::transcriptChanged, this, [this] {
        // Changes that arrive once listening has ended are ignored, so they can't overwrite what
        // the farmer types afterwards.
        if (m_speech->listening())
            setInput(m_speech->transcript());
    });
    emit listeningChanged();
}

QVariant AssistantViewModel::diagnosis() const
{
    return m_diagnosis ? QVariant::fromValue(*m_diagnosis) : QVariant();
}

void AssistantViewModel::setDiagnosis(const QVariant &diagnosis)
{
    std::optional<Diagnosis> given;
    // A variant that can't be read as a Diagnosis, such as an empty one, clears the current one.
    if (diagnosis.canConvert<Diagnosis>())
        given = qvariant_cast<Diagnosis>(diagnosis);
    if (given == m_diagnosis)
        return;
    m_diagnosis = given;
    emit diagnosisChanged();
}

void AssistantViewModel::setInput(const QString &input)
{
    if (m_input == input)
        return;
    m_input = input;
    emit inputChanged();
    emit canSendChanged();
}

bool AssistantViewModel::sending() const
{
    return m_outbox && !m_outbox->sendingId().isNull();
}

QString AssistantViewModel::sendingId() const
{
    return sending() ? m_outbox->sendingId().toString(QUuid::WithoutBraces) : QString();
}

bool AssistantViewModel::canSend() const
{
    return !sending() && !m_input.trimmed().isEmpty();
}

bool AssistantViewModel::listening() const
{
    return m_speech && m_speech->listening();
}

QString AssistantViewModel::welcomeText() const
{
    return QStringLiteral("Pregúntame por enfermedades, plagas, dosis, lluvia, riego y prevención en ")
           + (m_state ? m_state->province() : QString()) + QLatin1Char('.');
}

void AssistantViewModel::send()
{
    const QString question = m_input.trimmed();
    // Checked before the field is cleared, so a question that can't go out now stays there to be
    // sent later.
    if (question.isEmpty() || sending() || !m_state || !m_outbox)
        return;
    setInput(QString());
    // Stored unsent before it leaves: a closed sheet, a lost signal or a killed app keep it.
    ChatMessage asked = message(QStringLiteral("user"), question);
    asked.unsent = true;
    // Kept with the question so that the outbox, when it sends it again by itself, still knows
    // what it was about.
    asked.diagnosis = m_diagnosis;
    append(*m_state, asked);
    // Must follow the append: the outbox looks the id up in the stored chat and skips a question
    // it doesn't find there marked unsent.
    m_outbox->send(asked.id, m_diagnosis);
}

void AssistantViewModel::resend(const QString &messageId)
{
    // A text that is no valid id becomes a null QUuid, which the outbox ignores. While another
    // question is being answered, this one queues behind it.
    if (m_outbox)
        m_outbox->send(QUuid::fromString(messageId), m_diagnosis);
}

void AssistantViewModel::answered(const QString &answer, const QStringList &suggestedQuestions)
{
    // An answer without suggestions leaves the present chips in place.
    if (!suggestedQuestions.isEmpty() && suggestedQuestions != m_suggestions) {
        m_suggestions = suggestedQuestions;
        emit suggestionsChanged();
    }
    // Once the screen has gone out of view its speech stays stopped.
    if (m_state && m_state->voiceEnabled() && m_shown && m_speech)
        m_speech->speak(answer, m_state->voiceRate(), m_state->lang().locale);
}

void AssistantViewModel::tapSuggestion(const QString &question)
{
    setInput(question);
    send();
}

void AssistantViewModel::toggleListening()
{
    if (!m_speech)
        return;
    if (m_speech->listening()) {
        m_speech->stopListening();
        // Listening has been stopped by now, so the transcriptChanged handler may no longer fill
        // the field; the final text is taken over here.
        setInput(m_speech->transcript());
    } else if (m_state) {
        m_speech->startListening(m_state->lang().locale);
    }
}

void AssistantViewModel::clearChat()
{
    // A question already on its way is not called back, so its answer can still land in the
    // emptied chat.
    if (m_state)
        m_state->setChat({});
}

void AssistantViewModel::copy(const QString &text)
{
    if (m_services && m_services->clipboard())
        m_services->clipboard()->setText(text);
}

void AssistantViewModel::speak(const QString &text)
{
    if (m_speech && m_state)
        m_speech->speak(text, m_state->voiceRate(), m_state->lang().locale);
}

void AssistantViewModel::pause()
{
    if (m_speech)
        m_speech->pause();
}

void AssistantViewModel::appeared()
{
    m_shown = true;
}

void AssistantViewModel::disappeared()
{
    // Set before the speech check, so that an answer arriving later stays silent even if speech is
    // made only after this.
    m_shown = false;
    if (!m_speech)
        return;
    m_speech->stopListening();
    m_speech->stopSpeaking();
}

#pragma once

#include "chatlistmodel.h"
#include "chatoutbox.h"
#include "records.h"
#include "screenviewmodel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppState;

// The assistant chat: the question field, sending a question with the chat so far, the answer
// joining the stored chat (and read aloud), suggested questions, dictation and the bubbles'
// copy, read and pause buttons.
class AssistantViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // The Diagnosis the chat is about, or nothing; given once, by whoever opens the screen.
    Q_PROPERTY(QVariant diagnosis READ diagnosis WRITE setDiagnosis NOTIFY diagnosisChanged)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    // The id of the question being answered now, or empty: its row shows no failure text.
    Q_PROPERTY(QString sendingId READ sendingId NOTIFY sendingChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(bool listening READ listening NOTIFY listeningChanged)
    Q_PROPERTY(ChatListModel *messages READ messages CONSTANT)
    Q_PROPERTY(bool chatEmpty READ chatEmpty NOTIFY chatEmptyChanged)
    Q_PROPERTY(QString welcomeText READ welcomeText NOTIFY welcomeTextChanged)
    // Shown under a question that got no answer.
    Q_PROPERTY(QString failureText READ failureText CONSTANT)

public:
    [[nodiscard]] static QStringList defaultSuggestions();

    explicit AssistantViewModel(QObject *parent = nullptr);
    ~AssistantViewModel() override;

    [[nodiscard]] QVariant diagnosis() const;
    void setDiagnosis(const QVariant &diagnosis);

    [[nodiscard]] QString input() const { return m_input; }
    void setInput(const QString &input);
    // True while a question, this screen's or one sent again by itself, waits for its answer.
    [[nodiscard]] bool sending() const;
    [[nodiscard]] QString sendingId() const;
    [[nodiscard]] bool canSend() const;
    [[nodiscard]] QStringList suggestions() const { return m_suggestions; }
    [[nodiscard]] bool listening() const;
    [[nodiscard]] ChatListModel *messages() { return &m_messages; }
    [[nodiscard]] bool chatEmpty() const { return m_messages.count() == 0; }
    [[nodiscard]] QString welcomeText() const;
    [[nodiscard]] static QString failureText() { return ChatOutbox::failureAnswer; }

    // Sends the trimmed input; nothing happens while it is blank or while an answer is awaited.
    Q_INVOKABLE void send();
    // "Enviar de nuevo" under a question that got no answer: it is sent again, with this
    // screen's diagnosis.
    Q_INVOKABLE void resend(const QString &messageId);
    // A chip: its question goes into the field and is sent (while waiting it only fills).
    Q_INVOKABLE void tapSuggestion(const QString &question);
    // The microphone: starts dictation, or stops it and keeps what was heard in the field.
    Q_INVOKABLE void toggleListening();
    Q_INVOKABLE void clearChat();
    Q_INVOKABLE void copy(const QString &text);
    Q_INVOKABLE void speak(const QString &text);
    Q_INVOKABLE void pause();

    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();

signals:
    void diagnosisChanged();
    void inputChanged();
    void sendingChanged();
    void canSendChanged();
    void suggestionsChanged();
    void listeningChanged();
    void chatEmptyChanged();
    void welcomeTextChanged();

protected:
    void stateAttached() override;
    void servicesAttached() override;
    void speechMade() override;

private:
    // The questions go through the state's outbox, which outlives the screen: an answer that
    // comes after the screen has gone still joins the chat.
    void attachOutbox();
    void answered(const QString &answer, const QStringList &suggestedQuestions);

    std::optional<Diagnosis> m_diagnosis;
    QString m_input;
    QPointer<ChatOutbox> m_outbox;
    bool m_shown = true;
    QStringList m_suggestions;
    ChatListModel m_messages;
};

#pragma once

#include "chatlistmodel.h"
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
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(bool listening READ listening NOTIFY listeningChanged)
    Q_PROPERTY(ChatListModel *messages READ messages CONSTANT)
    Q_PROPERTY(bool chatEmpty READ chatEmpty NOTIFY chatEmptyChanged)
    Q_PROPERTY(QString welcomeText READ welcomeText NOTIFY welcomeTextChanged)

public:
    static inline const QString failureAnswer =
        QStringLiteral("No pude responder ahora mismo. Revisa tu conexión y vuelve a intentarlo.");
    [[nodiscard]] static QStringList defaultSuggestions();

    explicit AssistantViewModel(QObject *parent = nullptr);
    ~AssistantViewModel() override;

    [[nodiscard]] QVariant diagnosis() const;
    void setDiagnosis(const QVariant &diagnosis);

    [[nodiscard]] QString input() const { return m_input; }
    void setInput(const QString &input);
    [[nodiscard]] bool sending() const { return m_sending; }
    [[nodiscard]] bool canSend() const;
    [[nodiscard]] QStringList suggestions() const { return m_suggestions; }
    [[nodiscard]] bool listening() const;
    [[nodiscard]] ChatListModel *messages() { return &m_messages; }
    [[nodiscard]] bool chatEmpty() const { return m_messages.count() == 0; }
    [[nodiscard]] QString welcomeText() const;

    // Sends the trimmed input; nothing happens while it is blank or while an answer is awaited.
    Q_INVOKABLE void send();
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
    void speechMade() override;

private:
    // The request outlives the screen: it holds the state and the screen weakly and the rest
    // by value, so an answer that comes after the screen has gone still joins the chat.
    static QCoro::Task<> ask(QPointer<AppState> state, QPointer<AssistantViewModel> screen, QString question,
                             std::optional<Diagnosis> diagnosis, QList<ChatMessage> history);
    void setSending(bool sending);
    void answered(const QString &answer, const QStringList &suggestedQuestions);

    std::optional<Diagnosis> m_diagnosis;
    QString m_input;
    bool m_sending = false;
    bool m_shown = true;
    QStringList m_suggestions;
    ChatListModel m_messages;
};

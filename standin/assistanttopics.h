#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The stand-in's farming assistant: a few topics (rain, the dose for 15 L, when to check again,
// irrigation, prevention, the diagnosis being discussed), always answered for the province.
class AssistantTopics
{
public:
    struct Message
    {
        QString role;
        QString content;
    };
    struct DiagnosisSummary
    {
        QString crop;
        QString condition;
        QString severity;
        QString organ;
        QString description;
    };
    struct Question
    {
        QString question;
        QString province;
        QString clientId;
        QString language;
        QList<Message> history;
        std::optional<DiagnosisSummary> diagnosis;
    };
    struct Answer
    {
        QString text;
        QStringList suggestedQuestions;
    };

    // Reads the assistant request body; throws RequestError (400, Spanish) when it is not one.
    [[nodiscard]] static Question parse(const QByteArray &body);
    [[nodiscard]] static Answer answer(const Question &question);
};

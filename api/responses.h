#pragma once

// The answer envelopes the client reads: decoded from a raw body, or none when the body does
// not have their shape (not JSON, not an object, a required key missing, a key of the wrong
// type, a "data" that is no Diagnosis). Keys other than theirs are ignored.

#include "records.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace BrotelaAPI {

// The backend's answer to a diagnosis upload.
struct DiagnoseResponse
{
    bool success = false;
    std::optional<Diagnosis> data;
    std::optional<QString> error;

    [[nodiscard]] static std::optional<DiagnoseResponse> decode(const QByteArray &body);
};

// The backend's answer to an assistant question.
struct AssistantResponse
{
    bool success = false;
    std::optional<QString> answer;
    std::optional<QStringList> suggestedQuestions;
    std::optional<QString> error;

    [[nodiscard]] static std::optional<AssistantResponse> decode(const QByteArray &body);
};

// The backend's answer to a translation request.
struct TranslateResponse
{
    std::optional<QString> text;

    [[nodiscard]] static std::optional<TranslateResponse> decode(const QByteArray &body);
};

// The weather service's current conditions; both fields are required.
struct WeatherResponse
{
    double temperature2m = 0;
    int weatherCode = 0;

    [[nodiscard]] static std::optional<WeatherResponse> decode(const QByteArray &body);
};

// The assistant's answer and its suggested follow-up questions (possibly none).
struct AssistantReply
{
    QString answer;
    QStringList suggestedQuestions;
};

// The rules that turn an answer (its HTTP status, none when it is not HTTP, and its body) into
// a result or the Spanish message the farmer sees.
[[nodiscard]] std::variant<Diagnosis, QString> judgeDiagnosis(std::optional<int> status, const QByteArray &body);
[[nodiscard]] std::variant<AssistantReply, QString> judgeAssistant(std::optional<int> status, const QByteArray &body);
// The translation, or text itself when the answer gives none.
[[nodiscard]] QString judgeTranslation(std::optional<int> status, const QByteArray &body, const QString &text);

} // namespace BrotelaAPI

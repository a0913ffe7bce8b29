#pragma once

// The answer envelopes the client reads: decoded from a raw body, or none when the body does
// not have their shape (not JSON, not an object, a required key missing, a key of the wrong
// type, a "data" that is no Diagnosis). Keys other than theirs are ignored.

#include "records.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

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

} // namespace BrotelaAPI

#include "responses.h"

#include "jsonfields.h"

#include <QJsonObject>

#include <limits>

namespace BrotelaAPI {

namespace {

std::optional<QJsonObject> objectOf(const QByteArray &body)
{
    const auto document = JsonFields::parse(body);
    if (!document || !document->isObject())
        return std::nullopt;
    return document->toObject();
}

} // namespace

std::optional<DiagnoseResponse> DiagnoseResponse::decode(const QByteArray &body)
{
    const auto object = objectOf(body);
    if (!object)
        return std::nullopt;
    DiagnoseResponse response;
    JsonFields::RequiredReader required(*object);
    required.read("success", response.success);
    JsonFields::OptionalReader optional(*object);
    optional.readRecord("data", response.data);
    optional.read("error", response.error);
    if (!required.ok() || !optional.ok())
        return std::nullopt;
    return response;
}

std::optional<AssistantResponse> AssistantResponse::decode(const QByteArray &body)
{
    const auto object = objectOf(body);
    if (!object)
        return std::nullopt;
    AssistantResponse response;
    JsonFields::RequiredReader required(*object);
    required.read("success", response.success);
    JsonFields::OptionalReader optional(*object);
    optional.read("answer", response.answer);
    optional.read("suggested_questions", response.suggestedQuestions);
    optional.read("error", response.error);
    if (!required.ok() || !optional.ok())
        return std::nullopt;
    return response;
}

std::optional<TranslateResponse> TranslateResponse::decode(const QByteArray &body)
{
    const auto object = objectOf(body);
    if (!object)
        return std::nullopt;
    TranslateResponse response;
    JsonFields::OptionalReader optional(*object);
    optional.read("text", response.text);
    if (!optional.ok())
        return std::nullopt;
    return response;
}

std::optional<WeatherResponse> WeatherResponse::decode(const QByteArray &body)
{
    const auto object = objectOf(body);
    if (!object)
        return std::nullopt;
    const QJsonValue current = object->value(QLatin1String("current"));
    if (!current.isObject())
        return std::nullopt;
    std::optional<double> temperature;
    std::optional<qint64> code;
    JsonFields::OptionalReader fields(current.toObject());
    fields.read("temperature_2m", temperature);
    fields.read("weather_code", code);
    if (!fields.ok() || !temperature || !code || *code < std::numeric_limits<int>::min()
        || *code > std::numeric_limits<int>::max())
        return std::nullopt;
    return WeatherResponse { *temperature, int(*code) };
}

} // namespace BrotelaAPI

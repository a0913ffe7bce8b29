/*
 * Turns a server answer into a result or a text to show. The judge functions decode the body
 * through a response type, which reads its fields from the top-level JSON object and gives nullopt
 * when the body does not fit. A failed diagnosis or assistant answer yields the service's error
 * text or a Spanish default, while a failed translation yields the original text. The weather
 * decoder is handed no status and goes by the body alone.
 */
#include "responses.h"

#include "jsonfields.h"

#include <QJsonObject>

#include <limits>

namespace BrotelaAPI {

namespace {

// Gives nullopt both for a body that does not parse and for a document whose top level is not an
// object.
std::optional<QJsonObject> objectOf(const QByteArray &body)
{
    const auto document = JsonFields::parse(body);
    if (!document || !document->isObject())
        return std::nullopt;
    return document->toObject();
}

// A missing status counts as failure; sendOnce() leaves it out when it refuses an oversized
// answer.
bool isSuccessStatus(std::optional<int> status)
{
    return status && *status >= 200 && *status <= 299;
}

// The service's own error text, unless it is empty or blank: the screens would show an empty
// box where the default text belongs.
QString errorTextOr(const std::optional<QString> &error, const QString &fallback)
{
    // Trimming serves only the test: a text with outer spaces is returned with them, and one of
    // spaces alone gives the fallback.
    return error && !error->trimmed().isEmpty() ? *error : fallback;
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
    // A false from either reader discards the whole response, its error text included, so
    // judgeDiagnosis() then shows its default.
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
    // Both values must be present although they are read as optional. The code is read as 64 bits
    // so that one beyond int, such as 3000000000, is rejected here instead of being changed by the
    // narrowing below.
    if (!fields.ok() || !temperature || !code || *code < std::numeric_limits<int>::min()
        || *code > std::numeric_limits<int>::max())
        return std::nullopt;
    return WeatherResponse { *temperature, int(*code) };
}

std::variant<Diagnosis, QString> judgeDiagnosis(std::optional<int> status, const QByteArray &body)
{
    const auto envelope = DiagnoseResponse::decode(body);
    // Every condition must hold: a 200 with success true but no data is still a failure.
    if (isSuccessStatus(status) && envelope && envelope->success && envelope->data)
        return *envelope->data;
    // The status plays no part in choosing the text: a 500 whose body decodes with an error shows
    // that error.
    return errorTextOr(envelope ? envelope->error : std::nullopt,
                       QStringLiteral("No se pudo completar el análisis. Inténtalo de nuevo."));
}

std::variant<AssistantReply, QString> judgeAssistant(std::optional<int> status, const QByteArray &body)
{
    const auto envelope = AssistantResponse::decode(body);
    // An empty answer counts as a failure, while missing suggested questions merely become an
    // empty list.
    if (isSuccessStatus(status) && envelope && envelope->success && envelope->answer && !envelope->answer->isEmpty())
        return AssistantReply { *envelope->answer, envelope->suggestedQuestions.value_or(QStringList()) };
    return errorTextOr(envelope ? envelope->error : std::nullopt, QStringLiteral("La asistente no está disponible ahora mismo."));
}

QString judgeTranslation(std::optional<int> status, const QByteArray &body, const QString &text)
{
    // An error answer may well carry a "text" (an error message, say); only a successful
    // status gives a translation.
    if (!isSuccessStatus(status))
        return text;
    const auto response = TranslateResponse::decode(body);
    // An empty translation is treated like a missing one, so the original text stays on show.
    if (response && response->text && !response->text->isEmpty())
        return *response->text;
    return text;
}

} // namespace BrotelaAPI

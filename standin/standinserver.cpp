/*
 * Serves four HTTP routes on the local machine, with faults and delays that can be set per path.
 * The constructor ties each path and method to a producer, a plain function from request to
 * response that turns thrown errors into JSON answers. Matched requests pass through respond,
 * which asks the misbehaviour settings for a fault, picks the fault's answer or the producer's,
 * emits answered and writes at once or after a delay. listen puts the size-limiting TCP server in
 * front, and its refusals come out through the same signal.
 */
#include "standinserver.h"

#include "assistanttopics.h"
#include "colourstats.h"
#include "diagnosiscatalogue.h"
#include "diagnosisform.h"
#include "forecast.h"
#include "multipartparser.h"
#include "phrasetable.h"
#include "requesterror.h"
#include "requestguard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMetaEnum>
#include <QTimer>

#include <memory>

namespace {

using Status = QHttpServerResponder::StatusCode;

QHttpServerResponse failure(const RequestError &error)
{
    return { QJsonObject { { "success", false }, { "error", error.message } }, error.status };
}

// Returns the first header of that name, ignoring case as HTTP does, or an empty array when it is
// absent.
QByteArray header(const QHttpServerRequest &request, QByteArrayView name)
{
    for (const auto &[key, value] : request.headers()) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// The steps run in order, and a RequestError thrown by one of them skips the rest and becomes the
// answer with its own status.
QHttpServerResponse diagnose(const QHttpServerRequest &request)
{
    try {
        const QList<FormPart> parts = MultipartParser::parse(header(request, "content-type"), request.body());
        const DiagnosisForm form = DiagnosisForm::fromParts(parts);
        const QJsonObject diagnosis = DiagnosisCatalogue::diagnose(form.organ, ColourStats::measure(form.photo));
        return QJsonObject { { "success", true }, { "data", diagnosis } };
    } catch (const RequestError &error) {
        return failure(error);
    }
}

QHttpServerResponse assistant(const QHttpServerRequest &request)
{
    try {
        const AssistantTopics::Answer answer = AssistantTopics::answer(AssistantTopics::parse(request.body()));
        return QJsonObject { { "success", true },
                             { "answer", answer.text },
                             { "suggested_questions", QJsonArray::fromStringList(answer.suggestedQuestions) } };
    } catch (const RequestError &error) {
        return failure(error);
    }
}

QHttpServerResponse translate(const QHttpServerRequest &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body(), &error);
    // object() gives an empty object when parsing failed or the document is an array, so it can be
    // taken before the checks below.
    const QJsonObject object = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !object.value(QLatin1String("text")).isString()
        || !object.value(QLatin1String("lang")).isString()) {
        // An empty "text" is what makes the app keep its own text.
        return { QJsonObject { { "text", "" },
                               { "error", QStringLiteral("La petición de traducción debe ser un objeto "
                                                         "JSON con «text» y «lang».") } },
                 Status::BadRequest };
    }
    return QJsonObject { { "text", PhraseTable::translate(object.value(QLatin1String("text")).toString(),
                                                          object.value(QLatin1String("lang")).toString()) } };
}

QHttpServerResponse forecast(const QHttpServerRequest &request)
{
    try {
        return Forecast::answer(request.query(), QDateTime::currentDateTimeUtc());
    } catch (const ForecastError &error) {
        // This error has its own shape, a true "error" with a "reason", unlike the "success" flag
        // that diagnose and assistant send.
        return { QJsonObject { { "error", true }, { "reason", error.reason } }, Status::BadRequest };
    }
}

QHttpServerResponse faultResponse(const RouteFault &fault)
{
    // Dereferenced without a test, so call this only for a fault that has a status, as respond
    // does.
    const auto status = static_cast<Status>(*fault.status);
    if (fault.html)
        return { QByteArrayLiteral("text/html; charset=utf-8"), fault.body, status };
    QJsonParseError error;
    QJsonDocument::fromJson(fault.body, &error);
    // The body is labelled JSON only if it parses: {"a":1} goes out as application/json, the
    // cut-off {"a": as text/plain.
    const QByteArray type = error.error == QJsonParseError::NoError ? QByteArrayLiteral("application/json")
                                                                     : QByteArrayLiteral("text/plain; charset=utf-8");
    return { type, fault.body, status };
}

// A response held back until its delay is over; it dies with the connection if the client
// gives up first, since the timer is bound to the socket.
struct HeldResponse
{
    QHttpServerResponse response;
    QHttpServerResponder responder;
};

} // namespace

StandinServer::StandinServer(Misbehaviour misbehaviour, QObject *parent)
    : QObject(parent), m_misbehaviour(std::move(misbehaviour))
{
    using Method = QHttpServerRequest::Method;
    addRoute(QStringLiteral("/api/diagnose"), Method::Post, diagnose);
    addRoute(QStringLiteral("/api/assistant"), Method::Post, assistant);
    addRoute(QStringLiteral("/api/translate"), Method::Post, translate);
    addRoute(QStringLiteral("/v1/forecast"), Method::Get, forecast);
    // Unknown paths do not go through respond, so they get no fault or delay and emit no answered
    // signal.
    m_http.setMissingHandler([](const QHttpServerRequest &, QHttpServerResponder &&responder) {
        const QHttpServerResponse response(QJsonObject { { "success", false },
                                                         { "error", QStringLiteral("Ruta no encontrada.") } },
                                           Status::NotFound);
        response.write(std::move(responder));
    });
}

// Returns the port in use, or 0 when listening fails. For port 0 the system picks a free one, so
// the result is read back from serverPort().
quint16 StandinServer::listen(quint16 port)
{
    auto *tcp = new LimitedTcpServer(bodyLimit, &m_http);
    if (!tcp->listen(QHostAddress::LocalHost, port)) {
        delete tcp;
        return 0;
    }
    connect(tcp, &LimitedTcpServer::refused, this, [this](const QByteArray &requestLine, int status) {
        // value() gives an empty array for a missing piece, so a broken request line does no harm
        // here. "POST /api/diagnose?x=1 HTTP/1.1" reports POST and /api/diagnose, as QUrl::path()
        // leaves out the query.
        const QList<QByteArray> parts = requestLine.split(' ');
        const QString target = QString::fromLatin1(parts.value(1));
        Q_EMIT answered(QString::fromLatin1(parts.value(0)), QUrl(target).path(), status);
    });
    m_http.bind(tcp);
    return tcp->serverPort();
}

void StandinServer::addRoute(const QString &path, QHttpServerRequest::Method method, Producer producer)
{
    // The handler outlives this call, so it keeps its own copy of path and takes over the
    // producer.
    m_http.route(path, method,
                 [this, path, producer = std::move(producer)](const QHttpServerRequest &request,
                                                              QHttpServerResponder &&responder) {
                     respond(path, request, std::move(responder), producer);
                 });
}

void StandinServer::respond(const QString &path, const QHttpServerRequest &request,
                            QHttpServerResponder &&responder, const Producer &producer)
{
    const RouteFault fault = m_misbehaviour.faultFor(path);
    // A fault with a status replaces the producer, which then does not run at all. A fault with
    // only a delay still runs it now and holds back the finished answer.
    QHttpServerResponse response = fault.status ? faultResponse(fault) : producer(request);
    const char *method = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
    // Emitted before the write, so a delayed answer is reported when it is decided and not when it
    // is sent.
    Q_EMIT answered(QString::fromLatin1(method).toUpper(), path, int(response.statusCode()));
    if (fault.delayMs <= 0) {
        response.write(std::move(responder));
        return;
    }
    // Must be read before the next line moves the responder away.
    QTcpSocket *socket = responder.socket();
    // Response and responder can be moved but not copied; the shared pointer gives the timer's
    // lambda something it can copy.
    auto held = std::make_shared<HeldResponse>(HeldResponse { std::move(response), std::move(responder) });
    QTimer::singleShot(fault.delayMs, socket, [held] { held->response.write(std::move(held->responder)); });
}

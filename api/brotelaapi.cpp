#include "brotelaapi.h"

#include "responses.h"
#include "singlesendbody.h"

#include <QCoroNetworkReply>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkInterface>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <memory>
#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace BrotelaAPI {

namespace {

constexpr auto userAgent = "Brotela-iOS/3.16.18";
constexpr auto jsonContentType = "application/json; charset=utf-8";
constexpr int diagnoseTimeoutMs = 210'000;
constexpr int assistantTimeoutMs = 150'000;
// Translation and weather keep the network session's usual one minute.
constexpr int defaultTimeoutMs = 60'000;
constexpr qint64 maxAnswerBytes = 4 * 1024 * 1024;
// A weak uplink sends a photo at a few hundred bytes a second; it may take minutes, as long as
// it keeps moving.
constexpr int defaultStallTimeoutMs = 30'000;

SettingsStore *s_settingsStore = nullptr;
NetworkAccessManagerFactory s_networkAccessManagerFactory;
QPointer<Reachability> s_reachability;
int s_stallTimeoutMs = defaultStallTimeoutMs;
QUrl s_backendOrigin;
QUrl s_weatherOrigin;

// Read-create-store runs under a lock so that two first requests started together (a diagnosis
// and a question) cannot make two different identifiers.
QString deviceID()
{
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    if (!s_settingsStore)
        throw std::logic_error("BrotelaAPI::setSettingsStore was not called");
    const QString key = u"deviceID"_s;
    // An empty stored text would make every such installation send the same bare "ios-";
    // it counts as no identifier at all.
    if (const auto stored = s_settingsStore->string(key); stored && !stored->isEmpty())
        return *stored;
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    s_settingsStore->setString(key, created);
    return created;
}

// The backend only ever sees the identifier with its platform prefix.
QString clientIdentifier()
{
    return u"ios-"_s + deviceID();
}

// The path keeps its inner slash as it is, with exactly one slash after the origin.
QUrl backendURL(const QString &path)
{
    QUrl url = baseURL();
    url.setPath(u'/' + path);
    return url;
}

// What came back from the server, once the transfer itself succeeded.
struct Answer
{
    std::optional<int> status; // none when the answer is not HTTP
    QByteArray body;
};

// Qt reports an HTTP error status as a reply error too; only a failure of the connection
// itself (refused, dropped, timed out, TLS, refused redirect, broken framing) is a transfer
// failure. An answer with a status line is judged by its status and body instead.
bool isTransferFailure(const QNetworkReply &reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::NoError)
        return false;
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return true;
    return error < QNetworkReply::ProxyConnectionRefusedError || error == QNetworkReply::ProtocolFailure
            || error == QNetworkReply::ProtocolUnknownError;
}

// Whether the phone has no network at all: the platform's word when it has one, else whether any
// interface besides loopback is up.
bool phoneOffline()
{
    if (s_reachability) {
        switch (s_reachability->status()) {
        case Reachability::Status::Offline:
            return true;
        case Reachability::Status::Online:
            return false;
        case Reachability::Status::Unknown:
            break;
        }
    }
    const auto interfaces = QNetworkInterface::allInterfaces();
    return std::none_of(interfaces.begin(), interfaces.end(), [](const QNetworkInterface &interface) {
        const auto flags = interface.flags();
        return flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
                && !flags.testFlag(QNetworkInterface::IsLoopBack);
    });
}

// What one operation keeps across its redirect hops: the caller's handle and the one deadline
// for the answer, which starts when the first upload is done and binds every later hop.
struct Operation
{
    QPointer<RequestControl> control;
    std::optional<QDeadlineTimer> answerBy;
};

// One request and its answer, redirects included, which the caller follows.
struct Hop
{
    Answer answer;
    QUrl url;
    QByteArray location;
};

// Why the client itself ended a reply.
enum class Ended { No, Cancelled, TimedOut, Oversized };

QCoro::Task<Hop> sendOnce(QNetworkRequest request, std::optional<QByteArray> postBody,
                          std::shared_ptr<Operation> operation)
{
    if (operation->control && operation->control->isCancelled())
        throw TransferError(TransferError::Kind::Cancelled, QNetworkReply::OperationCanceledError);
    if (operation->answerBy && operation->answerBy->hasExpired())
        throw TransferError(TransferError::Kind::TimedOut, QNetworkReply::TimeoutError);

    QNetworkAccessManager *manager = s_networkAccessManagerFactory ? s_networkAccessManagerFactory()
                                                                   : applicationNetworkAccessManager();
    // Qt resends a request by itself when the connection drops before the answer (a proxy
    // timing out mid-diagnosis would make the backend diagnose the photo twice). A body that
    // cannot be rewound, handed over unbuffered, makes that resend fail instead; a GET gets an
    // empty one for the same reason (and so goes out with "Content-Length: 0"). Redirects are
    // followed by send() with a fresh body, so Qt never needs to rewind one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *body = new SingleSendBody(postBody.value_or(QByteArray()));
    const qint64 bodySize = body->size();
    request.setHeader(QNetworkRequest::ContentLengthHeader, bodySize);
    QPointer<QNetworkReply> reply = postBody ? manager->post(request, body)
                                             : manager->sendCustomRequest(request, "GET", body);
    body->setParent(reply);
    const auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    const auto ended = std::make_shared<Ended>(Ended::No);
    const auto end = [ended, reply = reply.data()](Ended why) {
        if (*ended == Ended::No)
            *ended = why;
        reply->abort();
    };

    // No answer of the backend or the weather service comes near this; a larger one is refused
    // as it arrives, so a hostile or broken peer cannot fill the phone's memory.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [end](qint64 received, qint64 total) {
        if (received > maxAnswerBytes || total > maxAnswerBytes)
            end(Ended::Oversized);
    });

    if (operation->control) {
        // Queued: the caller's cancel() returns before the failure reaches whoever awaits it.
        QObject::connect(operation->control, &RequestControl::cancelRequested, reply,
                         [end] { end(Ended::Cancelled); }, Qt::QueuedConnection);
        // Qt gives the body's size as it knows it, which for a body read once is what has gone so
        // far, and ends with a (0, 0); the caller hears the sent bytes of the real size.
        QObject::connect(reply, &QNetworkReply::uploadProgress, operation->control,
                         [control = operation->control.data(), bodySize](qint64 sent, qint64) {
            if (sent > 0)
                emit control->uploadProgress(std::min(sent, bodySize), bodySize);
        });
    }

    // Two clocks. While the body goes out, the stall clock restarts with every byte sent (and
    // covers finding and connecting to the host). Once it is out, the answer clock runs: a fixed
    // deadline that a trickling answer cannot push back, shared with every later hop. Its length
    // is the reply's request's transfer time-out, read from the request the manager made.
    auto *stall = new QTimer(reply);
    stall->setSingleShot(true);
    QObject::connect(stall, &QTimer::timeout, reply, [end] { end(Ended::TimedOut); });
    auto *answer = new QTimer(reply);
    answer->setSingleShot(true);
    QObject::connect(answer, &QTimer::timeout, reply, [end] { end(Ended::TimedOut); });
    const int answerTimeoutMs = reply->request().transferTimeout();
    const auto startAnswerClock = [operation, stall, answer, answerTimeoutMs] {
        stall->stop();
        if (!operation->answerBy)
            operation->answerBy = QDeadlineTimer(answerTimeoutMs);
        answer->start(std::chrono::milliseconds(std::max<qint64>(operation->answerBy->remainingTime(), 0)));
    };
    if (operation->answerBy)
        answer->start(std::chrono::milliseconds(std::max<qint64>(operation->answerBy->remainingTime(), 0)));
    if (bodySize > 0) {
        stall->start(s_stallTimeoutMs);
        QObject::connect(reply, &QNetworkReply::uploadProgress, stall,
                         [stall, startAnswerClock, bodySize, last = qint64(-1)](qint64 sent, qint64) mutable {
            if (sent >= bodySize) {
                startAnswerClock();
            } else if (sent != last && stall->isActive()) {
                last = sent;
                stall->start();
            }
        });
    } else {
        startAnswerClock();
    }

    co_await reply.data();
    if (!reply)
        throw TransferError(TransferError::Kind::Interrupted, QNetworkReply::OperationCanceledError);
    // A cancel asked for just as the reply ended still counts: the caller has moved on.
    if (operation->control && operation->control->isCancelled())
        throw TransferError(TransferError::Kind::Cancelled, QNetworkReply::OperationCanceledError);
    switch (*ended) {
    case Ended::Oversized:
        co_return Hop { Answer { std::nullopt, QByteArray() }, reply->url(), QByteArray() };
    case Ended::Cancelled:
        throw TransferError(TransferError::Kind::Cancelled, QNetworkReply::OperationCanceledError);
    case Ended::TimedOut:
        throw TransferError(TransferError::Kind::TimedOut, QNetworkReply::TimeoutError);
    case Ended::No:
        break;
    }
    // The refused resend stands for what caused it: the server closed the connection unanswered.
    if (reply->error() == QNetworkReply::ContentReSendError
        && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        throw TransferError(TransferError::kindOf(QNetworkReply::RemoteHostClosedError, phoneOffline()),
                            QNetworkReply::RemoteHostClosedError);
    if (isTransferFailure(*reply)) {
        // Nobody but the caller cancels a reply on purpose; one that Qt's own transfer time-out
        // ended is a time-out.
        const QNetworkReply::NetworkError error = reply->error();
        const TransferError::Kind kind = error == QNetworkReply::OperationCanceledError
                ? TransferError::Kind::TimedOut
                : TransferError::kindOf(error, phoneOffline());
        throw TransferError(kind, error);
    }

    Hop hop;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        hop.answer.status = status.toInt();
    hop.answer.body = reply->readAll();
    hop.url = reply->url(); // where it really went, which the manager may have chosen
    hop.location = reply->rawHeader("Location");
    co_return hop;
}

// Follows redirects as Qt's own policy would (at most 50, never from https to anything else;
// 307 and 308 repeat the request, the others turn a POST into a GET without a body), each
// hop a request of its own: a redirect is the server's answer, so repeating is no resend.
QCoro::Task<Answer> send(QNetworkRequest request, std::optional<QByteArray> postBody,
                         QPointer<RequestControl> control = {})
{
    constexpr int maxRedirects = 50;
    const auto operation = std::make_shared<Operation>(Operation { std::move(control), std::nullopt });
    for (int redirects = 0;; ++redirects) {
        Hop hop = co_await sendOnce(request, postBody, operation);
        const int status = hop.answer.status.value_or(0);
        const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        if (!redirect || hop.location.isEmpty())
            co_return std::move(hop.answer);
        if (redirects == maxRedirects)
            throw TransferError(TransferError::Kind::Unreachable, QNetworkReply::TooManyRedirectsError);
        const QUrl target = hop.url.resolved(QUrl::fromEncoded(hop.location));
        const bool secureBefore = hop.url.scheme() == u"https";
        if (!target.isValid() || (target.scheme() != u"https" && (secureBefore || target.scheme() != u"http")))
            throw TransferError(TransferError::Kind::Insecure, QNetworkReply::InsecureRedirectError);
        request.setUrl(target);
        if (status != 307 && status != 308 && postBody) {
            postBody.reset();
            request.setRawHeader("Content-Type", QByteArray());
        }
    }
}

// One text part of the upload form.
void appendField(QByteArray &body, const QByteArray &boundary, const char *name, const QString &value)
{
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"";
    body += name;
    body += "\"\r\n\r\n";
    body += value.toUtf8();
    body += "\r\n";
}

// The coordinate as the shortest decimal that reads back as the same double, always with a
// fractional part; very small (and absurdly large) magnitudes in exponent form, e.g. 5e-05.
QString coordinateText(double value)
{
    if (std::isnan(value))
        return u"nan"_s;
    if (std::isinf(value))
        return value < 0 ? u"-inf"_s : u"inf"_s;
    const double magnitude = std::fabs(value);
    const bool exponent = (magnitude != 0 && magnitude < 1e-4) || magnitude >= 1e16;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      exponent ? std::chars_format::scientific : std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!exponent && !text.contains(u'.'))
        text += u".0"_s;
    return text;
}

} // namespace

void setSettingsStore(SettingsStore *store)
{
    s_settingsStore = store;
}

void setNetworkAccessManagerFactory(NetworkAccessManagerFactory factory)
{
    s_networkAccessManagerFactory = std::move(factory);
}

void setReachability(Reachability *reachability)
{
    s_reachability = reachability;
}

void setStallTimeout(int ms)
{
    s_stallTimeoutMs = ms > 0 ? ms : defaultStallTimeoutMs;
}

QUrl baseURL()
{
    return s_backendOrigin.isEmpty() ? QUrl(QStringLiteral(BROTELA_BACKEND_URL)) : s_backendOrigin;
}

QUrl weatherURL()
{
    return s_weatherOrigin.isEmpty() ? QUrl(QStringLiteral(BROTELA_WEATHER_URL)) : s_weatherOrigin;
}

void setOrigins(QUrl backend, QUrl weather)
{
    s_backendOrigin = std::move(backend);
    s_weatherOrigin = std::move(weather);
}

QCoro::Task<Diagnosis> diagnoseJpeg(QByteArray jpeg, Organ organ, QString province, QPointer<RequestControl> control)
{
    if (jpeg.isEmpty())
        throw APIError(u"No se pudo preparar la foto."_s);

    const QByteArray boundary = "Brotela-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    QByteArray body;
    body.reserve(jpeg.size() + 1024);
    appendField(body, boundary, "phone_number", clientIdentifier());
    appendField(body, boundary, "province", province);
    appendField(body, boundary, "organ", organ.rawValue());
    appendField(body, boundary, "is_demo", u"false"_s);
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"image\"; filename=\"brotela.jpg\"\r\n";
    body += "Content-Type: image/jpeg\r\n\r\n";
    body += jpeg;
    body += "\r\n--" + boundary + "--\r\n";

    QNetworkRequest request(backendURL(u"api/diagnose"_s));
    request.setTransferTimeout(diagnoseTimeoutMs);
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    request.setRawHeader("User-Agent", userAgent);

    const Answer answer = co_await send(request, body, std::move(control));
    auto result = judgeDiagnosis(answer.status, answer.body);
    if (auto *diagnosis = std::get_if<Diagnosis>(&result))
        co_return std::move(*diagnosis);
    throw APIError(std::get<QString>(result));
}

QCoro::Task<AssistantReply> ask(QString question, QString province, QString language,
                                std::optional<Diagnosis> diagnosis, QList<ChatMessage> history)
{
    QJsonArray recent;
    for (qsizetype i = std::max<qsizetype>(history.size() - 10, 0); i < history.size(); ++i)
        recent.append(QJsonObject { { u"role"_s, history[i].role }, { u"content"_s, history[i].content } });

    QJsonObject body {
        { u"question"_s, question },
        { u"province"_s, province },
        { u"client_id"_s, clientIdentifier() },
        { u"language"_s, language },
        { u"history"_s, recent },
    };
    if (diagnosis) {
        body.insert(u"diagnosis"_s, QJsonObject {
                { u"crop"_s, diagnosis->cropDetected.value_or(QString()) },
                { u"condition"_s, diagnosis->conditionDetected.value_or(QString()) },
                { u"severity"_s, diagnosis->severityLabel() },
                { u"organ"_s, diagnosis->organAnalyzed.value_or(QString()) },
                { u"description"_s, diagnosis->description.value_or(QString()) },
        });
    }

    QNetworkRequest request(backendURL(u"api/assistant"_s));
    request.setTransferTimeout(assistantTimeoutMs);
    request.setRawHeader("Content-Type", jsonContentType);
    request.setRawHeader("User-Agent", userAgent);

    const Answer answer = co_await send(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    auto result = judgeAssistant(answer.status, answer.body);
    if (auto *reply = std::get_if<AssistantReply>(&result))
        co_return std::move(*reply);
    throw APIError(std::get<QString>(result));
}

QCoro::Task<QString> translate(QString text, QString lang)
{
    // Spanish is the language every text is written in.
    if (lang == u"es" || text.isEmpty())
        co_return text;

    QNetworkRequest request(backendURL(u"api/translate"_s));
    request.setTransferTimeout(defaultTimeoutMs);
    request.setRawHeader("Content-Type", jsonContentType);
    const QJsonObject body { { u"text"_s, text }, { u"lang"_s, lang } };

    Answer answer;
    try {
        answer = co_await send(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    } catch (const TransferError &) {
        co_return text;
    }
    co_return judgeTranslation(answer.status, answer.body, text);
}

QCoro::Task<CurrentWeather> weather(double lat, double lon)
{
    QUrl url = weatherURL();
    url.setPath(u"/v1/forecast"_s);
    url.setQuery(u"latitude="_s + coordinateText(lat) + u"&longitude="_s + coordinateText(lon)
                 + u"&current=temperature_2m,weather_code&timezone=Africa%2FMalabo"_s);
    QNetworkRequest request(url);
    request.setTransferTimeout(defaultTimeoutMs);

    const Answer answer = co_await send(request, std::nullopt);
    const auto response = WeatherResponse::decode(answer.body);
    if (!response)
        throw DecodingError();
    co_return CurrentWeather { response->temperature2m, response->weatherCode };
}

} // namespace BrotelaAPI

/*
 * Parses the fault specifications into one entry per route. Each add method checks its whole text
 * before touching m_faults, so a rejected one leaves nothing behind. An answer and an HTML page
 * overwrite each other, while the delay is kept apart and combines with both.
 */
#include "misbehaviour.h"

#include <QHttpServerResponder>
#include <QMetaEnum>

namespace {

// Only the statuses the HTTP server can name: it has no reason phrase for any other.
std::optional<int> statusFrom(const QString &text)
{
    bool ok = false;
    const int status = text.toInt(&ok);
    const QMetaEnum known = QMetaEnum::fromType<QHttpServerResponder::StatusCode>();
    // The lower bound rules out the interim 1xx statuses, and valueToKey gives null for a number
    // the enum lacks.
    if (!ok || status < 200 || !known.valueToKey(status))
        return std::nullopt;
    return status;
}

std::optional<std::pair<QString, QString>> routeAndValue(const QString &spec)
{
    // Splits at the first '=', so a body may contain more of them. A missing or leading '=' is
    // refused.
    const qsizetype equals = spec.indexOf(u'=');
    if (equals <= 0 || !spec.startsWith(u'/'))
        return std::nullopt;
    return std::pair { spec.first(equals), spec.sliced(equals + 1) };
}

} // namespace

bool Misbehaviour::addAnswer(const QString &spec)
{
    const auto parts = routeAndValue(spec);
    if (!parts)
        return false;
    // Only the first colon separates, so the colons of a JSON body survive: "500:{"a":1}" gives
    // 500 and {"a":1}. Without a colon the body is empty.
    const qsizetype colon = parts->second.indexOf(u':');
    const auto status = statusFrom(colon < 0 ? parts->second : parts->second.first(colon));
    if (!status)
        return false;
    RouteFault &fault = m_faults[parts->first];
    fault.status = status;
    fault.html = false;
    fault.body = colon < 0 ? QByteArray() : parts->second.sliced(colon + 1).toUtf8();
    return true;
}

bool Misbehaviour::addHtml(const QString &spec)
{
    QString route = spec;
    std::optional<int> status = 502;
    // A bare route has no '=' and keeps 502. "/x=" does split, and its empty status is then
    // refused.
    if (const auto parts = routeAndValue(spec)) {
        route = parts->first;
        status = statusFrom(parts->second);
    }
    if (!route.startsWith(u'/') || !status)
        return false;
    RouteFault &fault = m_faults[route];
    fault.status = status;
    fault.html = true;
    // The kind of page a proxy or a crashed backend puts in front of the service.
    const QByteArray code = QByteArray::number(*status);
    fault.body = "<!DOCTYPE html>\n<html><head><title>Error " + code + "</title></head>\n<body><h1>Error "
            + code + "</h1><p>The server is temporarily unable to service your request.</p></body></html>\n";
    return true;
}

bool Misbehaviour::addDelay(const QString &spec)
{
    const auto parts = routeAndValue(spec);
    if (!parts)
        return false;
    bool ok = false;
    const int delay = parts->second.toInt(&ok);
    if (!ok || delay < 0 || delay > maxDelayMs)
        return false;
    // Creates the entry if needed, leaving its status unset so that only the timing changes.
    m_faults[parts->first].delayMs = delay;
    return true;
}

#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// What one route is told to do instead of answering normally, so that end-to-end tests can
// reach the failure paths of the app: a fixed status and body, an HTML error page, a delay.
struct RouteFault
{
    std::optional<int> status;
    QByteArray body;
    bool html = false;
    int delayMs = 0;
};

// The faults set on the command line, by route path ("/api/diagnose", "/v1/forecast", ...).
class Misbehaviour
{
public:
    // "ROUTE=STATUS:BODY", e.g. /api/diagnose=500:{"success":false,"error":"Caído"}
    bool addAnswer(const QString &spec);
    // "ROUTE" or "ROUTE=STATUS" (502 when no status is given): an HTML error page.
    bool addHtml(const QString &spec);
    // "ROUTE=MILLISECONDS": the route's answer, normal or not, comes after the delay.
    bool addDelay(const QString &spec);

    [[nodiscard]] RouteFault faultFor(const QString &route) const { return m_faults.value(route); }
    [[nodiscard]] bool isEmpty() const { return m_faults.isEmpty(); }

    static constexpr int maxDelayMs = 10 * 60 * 1000;

private:
    QHash<QString, RouteFault> m_faults;
};

#pragma once

#include "throttledbody.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

// A network access manager that sends every request to a test server's origin, keeping path
// and query, and remembers each request as the client built it (URL, headers, attributes).
class ReroutingNetworkAccessManager : public QNetworkAccessManager
{
public:
    explicit ReroutingNetworkAccessManager(QUrl target) : m_target(std::move(target)) { }

    void setTarget(QUrl target) { m_target = std::move(target); }
    // Replaces the client's time-out on every request, so that time-outs can be seen in seconds.
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }
    // Sends every request body at this pace (chunk bytes every intervalMs), none of it after
    // stallAfter bytes when that is not negative; 0 sends at full speed.
    void setUplink(qint64 chunk, int intervalMs, qint64 stallAfter = -1)
    {
        m_chunk = chunk;
        m_intervalMs = intervalMs;
        m_stallAfter = stallAfter;
    }
    [[nodiscard]] const QList<QNetworkRequest> &built() const { return m_built; }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override
    {
        m_built.append(request);
        QUrl url = request.url();
        url.setScheme(m_target.scheme());
        url.setHost(m_target.host());
        url.setPort(m_target.port());
        QNetworkRequest rerouted(request);
        rerouted.setUrl(url);
        if (m_transferTimeoutMs > 0)
            rerouted.setTransferTimeout(m_transferTimeoutMs);
        if (m_chunk <= 0 || !outgoingData)
            return QNetworkAccessManager::createRequest(op, rerouted, outgoingData);
        auto *throttled = new ThrottledBody(outgoingData->readAll(), m_chunk, m_intervalMs, m_stallAfter);
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, rerouted, throttled);
        throttled->setParent(reply);
        return reply;
    }

private:
    QUrl m_target;
    int m_transferTimeoutMs = 0;
    qint64 m_chunk = 0;
    int m_intervalMs = 0;
    qint64 m_stallAfter = -1;
    QList<QNetworkRequest> m_built;
};

#pragma once

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QUrl>

// Sends whatever the backend client builds to a stand-in on the loopback address, whatever
// origin was compiled in.
class StandinNetworkAccessManager : public QNetworkAccessManager
{
public:
    explicit StandinNetworkAccessManager(quint16 port) : m_port(port) { setProxy(QNetworkProxy::NoProxy); }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override
    {
        QUrl url = request.url();
        url.setScheme(QStringLiteral("http"));
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(m_port);
        QNetworkRequest rerouted(request);
        rerouted.setUrl(url);
        return QNetworkAccessManager::createRequest(op, rerouted, outgoingData);
    }

private:
    quint16 m_port;
};

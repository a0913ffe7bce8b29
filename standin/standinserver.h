#pragma once

#include "misbehaviour.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QObject>

#include <functional>

// The stand-in of the backend ("/api/diagnose", "/api/assistant", "/api/translate") and of the
// weather service ("/v1/forecast"), listening on the loopback address only.
class StandinServer : public QObject
{
    Q_OBJECT
public:
    explicit StandinServer(Misbehaviour misbehaviour = {}, QObject *parent = nullptr);

    // Listens on 127.0.0.1 at port (0 picks a free one); returns the port, or 0 on failure.
    quint16 listen(quint16 port);

    static constexpr qint64 bodyLimit = 15 * 1024 * 1024;

Q_SIGNALS:
    // Each request as its answer goes out (held-back answers when their delay starts), those
    // refused for their size included.
    void answered(const QString &method, const QString &path, int status);

private:
    using Producer = std::function<QHttpServerResponse(const QHttpServerRequest &)>;

    void addRoute(const QString &path, QHttpServerRequest::Method method, Producer producer);
    void respond(const QString &path, const QHttpServerRequest &request,
                 QHttpServerResponder &&responder, const Producer &producer);

    QHttpServer m_http;
    Misbehaviour m_misbehaviour;
};

/*
 * Reads HTTP requests by hand from loopback sockets and answers them as scripted. Bytes gather in
 * a buffer per socket until the header block and the body length named by Content-Length are in;
 * the request is then recorded, announced and answered from the queued replies, or from the
 * standing reply once the queue is empty. Timers drive the delays and trickles, so the thread that
 * owns the server has to keep its event loop running. listen() has to succeed before origin()
 * names a usable port.
 */
#include "rawhttpserver.h"

#include <QSslServer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

std::optional<QByteArray> RawHttpServer::Request::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QByteArray RawHttpServer::Request::formField(const QByteArray &name) const
{
    const QByteArray start = "name=\"" + name + "\"\r\n\r\n";
    // The value runs from the blank line after the name to the next CRLF: name="language", blank
    // line, "es", CRLF gives "es".
    const qsizetype from = body.indexOf(start) + start.size();
    return body.mid(from, body.indexOf("\r\n", from) - from);
}

RawHttpServer::RawHttpServer(std::optional<QSslConfiguration> tls)
{
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(*tls);
        m_server = std::move(server);
        m_tls = true;
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &RawHttpServer::accept);
}

// The disconnected handler writes to m_pending, which is declared after m_server and so destroyed
// before it.
RawHttpServer::~RawHttpServer()
{
    // Sockets still open (a trickle cut short) close with the server, after this object's members.
    for (QTcpSocket *socket : m_server->findChildren<QTcpSocket *>())
        disconnect(socket, nullptr, this, nullptr);
}

bool RawHttpServer::listen()
{
    // No port is given, so the system picks a free one and origin() reads it back.
    return m_server->listen(QHostAddress::LocalHost);
}

QUrl RawHttpServer::origin() const
{
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server->serverPort());
    return url;
}

void RawHttpServer::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ++m_connections;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { process(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void RawHttpServer::process(QTcpSocket *socket)
{
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    emit bytesReceived();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    Request request;
    // Splitting at LF leaves the CR on each line; trimmed() takes it off.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({ name, value });
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    const qsizetype bodyStart = headerEnd + 4;
    const Reply &next = m_queued.isEmpty() ? m_reply : m_queued.first();
    // With Content-Length 1000 and a limit of 100, the connection is cut once 100 to 999 body
    // bytes are in. A body that arrives whole in one read is answered instead.
    if (next.dropAfterBodyBytes >= 0 && buffer.size() - bodyStart >= next.dropAfterBodyBytes
        && buffer.size() < bodyStart + contentLength) {
        if (!m_queued.isEmpty())
            m_queued.removeFirst();
        m_pending.remove(socket);
        socket->abort();
        return;
    }
    if (buffer.size() < bodyStart + contentLength)
        return;
    request.body = buffer.mid(bodyStart, contentLength);
    // The emptied buffer stays in the hash for the next request on a kept-alive connection.
    buffer.clear();
    m_requests.append(request);
    emit requestReceived();

    // The reply is picked after requestReceived(), so a directly connected slot can still set the
    // one for this request.
    answer(socket, m_queued.isEmpty() ? m_reply : m_queued.takeFirst());
}

void RawHttpServer::answer(QTcpSocket *socket, const Reply &reply)
{
    QPointer<QTcpSocket> guarded(socket);
    if (reply.neverAnswer)
        return;
    if (reply.delayMs > 0) {
        // The copy has no delay, so the second call goes on to the other settings; a dropDelayMs
        // then adds to the delay.
        Reply now = reply;
        now.delayMs = 0;
        QTimer::singleShot(reply.delayMs, this, [this, guarded, now] {
            if (guarded)
                answer(guarded, now);
        });
        return;
    }
    if (reply.dropConnection) {
        QTimer::singleShot(reply.dropDelayMs, this, [guarded] {
            if (guarded)
                guarded->disconnectFromHost();
        });
        return;
    }
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Test\r\n";
    response += "Content-Type: " + reply.contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (!reply.location.isEmpty())
        response += "Location: " + reply.location + "\r\n";
    response += reply.keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    response += reply.body;
    if (reply.trickleIntervalMs > 0) {
        // As a child of the socket the timer dies with it, so the captured pointers are not used
        // afterwards.
        auto *timer = new QTimer(socket);
        timer->setInterval(reply.trickleIntervalMs);
        connect(timer, &QTimer::timeout, socket, [socket, timer, response, sent = qsizetype(0)]() mutable {
            if (sent < response.size())
                socket->write(response.constData() + sent++, 1);
            else
                timer->stop();
        });
        timer->start();
        return;
    }
    socket->write(response);
    if (!reply.keepAlive)
        socket->disconnectFromHost();
}

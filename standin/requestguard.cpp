/*
 * Watches each accepted socket by peeking at its bytes and, when the framer refuses a request,
 * answers the client directly and shuts the connection. LimitedTcpServer attaches the guard before
 * the socket is handed out; inspect then passes bytes to follow until a refusal leads to reject.
 * From then on arriving bytes are drained, and closeWhenDone disconnects once the answer is
 * written and the drain quota is used up, with a timer as the last resort.
 */
#include "requestguard.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace {

constexpr int lingerMs = 5000;

} // namespace

LimitedTcpServer::LimitedTcpServer(qint64 bodyLimit, QObject *parent)
    : QTcpServer(parent), m_bodyLimit(bodyLimit)
{
}

void LimitedTcpServer::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // The parent is passed on as the reader, so this server must be created with the HTTP server
    // as its parent, or reject would not cut off the slots that read the socket.
    auto *guard = new RequestGuard(socket, m_bodyLimit, parent());
    connect(guard, &RequestGuard::refused, this, &LimitedTcpServer::refused);
    addPendingConnection(socket);
}

RequestGuard::RequestGuard(QTcpSocket *socket, qint64 bodyLimit, QObject *reader)
    : QObject(socket), m_socket(socket), m_framer(bodyLimit), m_reader(reader)
{
    connect(socket, &QTcpSocket::readyRead, this, &RequestGuard::inspect);
    m_linger.setSingleShot(true);
    connect(&m_linger, &QTimer::timeout, socket, &QTcpSocket::abort);
}

void RequestGuard::inspect()
{
    if (m_phase == Phase::rejected) {
        drain();
        return;
    }
    // Peeking leaves the bytes for the HTTP server, whose slot runs right after this one.
    const QByteArray fresh = m_socket->peek(m_socket->bytesAvailable());
    follow(fresh);
}

void RequestGuard::follow(QByteArrayView data)
{
    bool requestEnded = false;
    const auto refusal = m_framer.feed(data, &requestEnded);
    if (!refusal)
        return;
    m_phase = Phase::rejected;
    m_drainLeft = refusal->drainBytes;
    // An earlier request ended in this chunk, so the refusal waits for the event loop and the HTTP
    // server's slot can read that request first. Meanwhile m_answered is still false, which keeps
    // drain from closing the connection.
    if (requestEnded)
        QMetaObject::invokeMethod(this, [this, r = *refusal] { reject(r); }, Qt::QueuedConnection);
    else
        reject(*refusal);
}

void RequestGuard::reject(const Refusal &refusal)
{
    m_phase = Phase::rejected;
    m_answered = true;
    // From here on the HTTP server must not see another byte of this connection, and what it
    // has read so far is dropped with its read transaction.
    if (m_reader)
        disconnect(m_socket, nullptr, m_reader, nullptr);
    if (m_socket->isTransactionStarted())
        m_socket->commitTransaction();

    const QByteArray body = QJsonDocument(QJsonObject { { "success", false }, { "error", refusal.message } })
                                    .toJson(QJsonDocument::Compact);
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(refusal.status) + ' ' + refusal.reason
            + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    m_socket->write(answer);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &RequestGuard::closeWhenDone);
    connect(m_socket, &QTcpSocket::disconnected, m_socket, &QObject::deleteLater);
    // Runs from the answer and is not restarted by new bytes, so a client that keeps sending
    // slowly is still cut off after five seconds.
    m_linger.start(lingerMs);
    Q_EMIT refused(refusal.requestLine, refusal.status);
    drain();
}

void RequestGuard::drain()
{
    const qint64 available = m_socket->bytesAvailable();
    if (available > 0) {
        m_socket->skip(available);
        m_drainLeft -= available;
    }
    closeWhenDone();
}

// Runs after writes and after drains, because either can finish last. m_drainLeft may fall below
// zero when a read exceeds the quota, hence the <= 0; once disconnecting has begun, the state test
// makes further calls do nothing.
void RequestGuard::closeWhenDone()
{
    if (m_answered && m_drainLeft <= 0 && m_socket->bytesToWrite() == 0
        && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->disconnectFromHost();
}

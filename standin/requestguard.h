#pragma once

#include "requestframer.h"

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <optional>

class QTcpSocket;

// TCP server whose connections are watched by a RequestGuard before the HTTP server reads them.
// Qt HttpServer 6.4 keeps a whole request body in memory (twice: in the socket's read
// transaction and in the request) with no upper bound, so the limit has to sit in front of it.
class LimitedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit LimitedTcpServer(qint64 bodyLimit, QObject *parent = nullptr);

Q_SIGNALS:
    // A request refused before the HTTP server saw it, by its request line ("POST /x HTTP/1.1").
    void refused(const QByteArray &requestLine, int status);

protected:
    void incomingConnection(qintptr handle) override;

private:
    qint64 m_bodyLimit;
};

// Follows the requests on one connection from their headers, and takes the connection away
// from the HTTP server when a request announces a body over the limit or no length at all.
class RequestGuard : public QObject
{
    Q_OBJECT
public:
    // Must be made before the HTTP server connects to the socket: its slot has to run first.
    // reader is the object whose slots read the socket (the HTTP server).
    RequestGuard(QTcpSocket *socket, qint64 bodyLimit, QObject *reader);

    static constexpr qsizetype maxHeaderBytes = RequestFramer::maxHeaderBytes;

Q_SIGNALS:
    void refused(const QByteArray &requestLine, int status);

private:
    using Refusal = RequestFramer::Refusal;

    void inspect();
    void follow(QByteArrayView data);
    void reject(const Refusal &refusal);
    void drain();
    void closeWhenDone();

    enum class Phase { following, rejected };

    QTcpSocket *m_socket;
    RequestFramer m_framer;
    QObject *m_reader;
    Phase m_phase = Phase::following;
    qint64 m_drainLeft = 0;
    bool m_answered = false;
    QTimer m_linger;
};

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QUrl>

#include <memory>
#include <optional>

class QTcpSocket;

// A loopback HTTP/1.1 server (plain, or TLS over QSslServer) that keeps every request exactly
// as it came over the wire and answers each with the reply the test set, or drops the connection.
class RawHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query, as sent
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // Case-insensitive lookup; none when the header was not sent.
        [[nodiscard]] std::optional<QByteArray> header(QByteArrayView name) const;
        // The value of a multipart form's text field, as the upload sent it.
        [[nodiscard]] QByteArray formField(const QByteArray &name) const;
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QByteArray location;
        bool dropConnection = false; // read the request, then close without answering
        int dropDelayMs = 0;         // how long the dropped request waits before the close
        bool keepAlive = false;      // answer and keep the connection open for the next request
        int trickleIntervalMs = 0;   // send the answer one byte at a time, this far apart
        int delayMs = 0;             // wait this long before answering
        bool neverAnswer = false;    // read the request, keep the connection open, say nothing
        qsizetype dropAfterBodyBytes = -1; // close once this much of the body came in, unanswered
    };

    // A reply with this status and body and everything else as default.
    [[nodiscard]] static Reply replyWith(int status, QByteArray body)
    {
        Reply reply;
        reply.status = status;
        reply.body = std::move(body);
        return reply;
    }

    explicit RawHttpServer(std::optional<QSslConfiguration> tls = std::nullopt);
    ~RawHttpServer() override;

    [[nodiscard]] bool listen();
    [[nodiscard]] QUrl origin() const;
    void setReply(Reply reply) { m_reply = std::move(reply); }
    // The first requests get these replies in turn; later ones get the reply set with setReply.
    void setReplies(QList<Reply> replies) { m_queued = std::move(replies); }
    [[nodiscard]] const QList<Request> &requests() const { return m_requests; }
    // Connections accepted so far, whether or not a whole request came over them.
    [[nodiscard]] int connectionCount() const { return m_connections; }

signals:
    void requestReceived();
    // Bytes of a request came in, the first of them included.
    void bytesReceived();

private:
    void accept();
    void process(QTcpSocket *socket);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    void answer(QTcpSocket *socket, const Reply &reply);

    Reply m_reply;
    QList<Reply> m_queued;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_pending;
    int m_connections = 0;
};

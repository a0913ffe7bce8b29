#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Follows the bytes of one connection request by request, from their heads alone: where each
// request's body ends, and whether a request must be refused before the HTTP server reads it
// (a head too long, no Content-Length, a bad or oversized one). Knows nothing of sockets.
class RequestFramer
{
public:
    // The answer to a refused request; drainBytes is how much of its body to read and drop.
    struct Refusal
    {
        int status;
        QByteArray reason;
        QString message;
        QByteArray requestLine;
        qint64 drainBytes = 0;
    };

    explicit RequestFramer(qint64 bodyLimit);

    static constexpr qsizetype maxHeaderBytes = 64 * 1024;

    // Takes the next bytes of the connection. A refusal ends the following: later bytes are
    // ignored. requestEnded tells whether a request ended inside these bytes.
    [[nodiscard]] std::optional<Refusal> feed(QByteArrayView data, bool *requestEnded);

private:
    [[nodiscard]] std::optional<Refusal> judge(QByteArrayView head);

    enum class Phase { head, body, rejected };

    qint64 m_bodyLimit;
    Phase m_phase = Phase::head;
    QByteArray m_head;
    qint64 m_bodyLeft = 0;
};

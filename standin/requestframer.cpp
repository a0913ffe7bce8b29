/*
 * Splits a connection's bytes into requests by collecting each head up to its blank line, then
 * counting off the announced body without storing it. feed loops over a chunk, which may hold part
 * of a request or several, and gives each finished head to judge, which sets the body count and
 * phase or returns a refusal. Phase, partial head and bytes left carry over between calls, so
 * chunks must come in order, each byte once.
 */
#include "requestframer.h"

#include <QList>

namespace {

// A refused client may still be sending; reading what it sends (and throwing it away) for a
// while lets it finish and read the answer instead of meeting a connection reset.
constexpr qint64 maxDrainBytes = 32 * 1024 * 1024;

// Returns the offset just past the blank line, or -1 while there is none. CRLF and bare LF both
// count and the earlier match wins: in "GET / HTTP/1.1\r\n\r\n" the match is at 14 and the result
// is 18.
qsizetype endOfHead(QByteArrayView head, qsizetype from)
{
    const qsizetype crlf = head.indexOf("\r\n\r\n", from);
    const qsizetype lf = head.indexOf("\n\n", from);
    if (crlf >= 0 && (lf < 0 || crlf < lf))
        return crlf + 4;
    if (lf >= 0)
        return lf + 2;
    return -1;
}

QByteArray requestLineOf(QByteArrayView head)
{
    const qsizetype lineEnd = head.indexOf('\n');
    return head.first(lineEnd < 0 ? qMin<qsizetype>(head.size(), 200) : lineEnd).trimmed().toByteArray();
}

} // namespace

RequestFramer::RequestFramer(qint64 bodyLimit)
    : m_bodyLimit(bodyLimit)
{
}

std::optional<RequestFramer::Refusal> RequestFramer::feed(QByteArrayView data, bool *requestEnded)
{
    // Set once a request ends inside this chunk: the HTTP server, reading the chunk after us,
    // still has to answer it before a refusal of a later request may take the connection.
    *requestEnded = false;
    while (!data.isEmpty() && m_phase != Phase::rejected) {
        if (m_phase == Phase::body) {
            const qint64 taken = qMin<qint64>(m_bodyLeft, data.size());
            m_bodyLeft -= taken;
            data = data.sliced(taken);
            if (m_bodyLeft == 0) {
                m_phase = Phase::head;
                *requestEnded = true;
            }
            continue;
        }
        if (m_head.isEmpty()) {
            // Stray line ends between keep-alive requests belong to no request.
            while (!data.isEmpty() && (data.front() == '\r' || data.front() == '\n'))
                data = data.sliced(1);
            if (data.isEmpty())
                break;
        }
        const qsizetype before = m_head.size();
        // Caps the buffer at maxHeaderBytes + 4, or 65540 bytes, whatever the chunk size. room is
        // at least 4, because a longer head without an end was already refused.
        const qsizetype room = maxHeaderBytes + 4 - before;
        m_head.append(data.first(qMin<qsizetype>(room, data.size())));
        // Up to three bytes of the four-byte CRLF ending may have come with the previous chunk, so
        // the search steps back by three.
        const qsizetype end = endOfHead(m_head, qMax<qsizetype>(0, before - 3));
        std::optional<Refusal> refusal;
        if (end < 0) {
            if (m_head.size() <= maxHeaderBytes)
                return std::nullopt;
            refusal = Refusal { 431, "Request Header Fields Too Large",
                                QStringLiteral("Las cabeceras de la petición son demasiado largas.") };
        } else {
            // Drops only the chunk's share of the head: with 10 bytes held before and the head
            // ending at 18, 8 go and the rest is body or the next request.
            data = data.sliced(end - before);
            refusal = judge(QByteArrayView(m_head).first(end));
        }
        if (refusal) {
            refusal->requestLine = requestLineOf(m_head);
            m_head.clear();
            m_phase = Phase::rejected;
            return refusal;
        }
        m_head.clear();
        // judge leaves the phase at head when there is no body, so such a request ends with its
        // head.
        if (m_phase == Phase::head)
            *requestEnded = true;
    }
    return std::nullopt;
}

std::optional<RequestFramer::Refusal> RequestFramer::judge(QByteArrayView head)
{
    // A head without Content-Length keeps this zero and counts as having no body.
    qint64 length = 0;
    bool lengthSeen = false;
    const QList<QByteArray> lines = head.toByteArray().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.first(colon).trimmed().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed();
        if (name == "transfer-encoding") {
            return Refusal { 411, "Length Required",
                             QStringLiteral("La petición debe indicar su tamaño con Content-Length.") };
        }
        if (name != "content-length")
            continue;
        // Eighteen digits always fit in qint64, whose maximum has nineteen. Signs and lists such
        // as "5, 5" fail the digit test.
        bool ok = !value.isEmpty() && value.size() <= 18;
        for (char c : value)
            ok = ok && c >= '0' && c <= '9';
        const qint64 parsed = ok ? value.toLongLong(&ok) : -1;
        // A repeated Content-Length passes only with the same value, since two lengths would leave
        // the end of the body undecided.
        if (!ok || (lengthSeen && parsed != length)) {
            return Refusal { 400, "Bad Request",
                             QStringLiteral("La cabecera Content-Length de la petición no es válida.") };
        }
        length = parsed;
        lengthSeen = true;
    }
    if (length > m_bodyLimit) {
        return Refusal { 413, "Payload Too Large",
                         QStringLiteral("El envío es demasiado grande: el máximo es de %1 MB.")
                                 .arg(m_bodyLimit / (1024 * 1024)),
                         QByteArray(), qMin(length, maxDrainBytes) };
    }
    m_bodyLeft = length;
    m_phase = length > 0 ? Phase::body : Phase::head;
    return std::nullopt;
}

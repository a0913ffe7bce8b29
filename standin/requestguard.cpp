#include "requestguard.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace {

// A refused client may still be sending; reading what it sends (and throwing it away) for a
// while lets it finish and read the answer instead of meeting a connection reset.
constexpr qint64 maxDrainBytes = 32 * 1024 * 1024;
constexpr int lingerMs = 5000;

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
    auto *guard = new RequestGuard(socket, m_bodyLimit, parent());
    connect(guard, &RequestGuard::refused, this, &LimitedTcpServer::refused);
    addPendingConnection(socket);
}

RequestGuard::RequestGuard(QTcpSocket *socket, qint64 bodyLimit, QObject *reader)
    : QObject(socket), m_socket(socket), m_bodyLimit(bodyLimit), m_reader(reader)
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
    // Set once a request ends inside this chunk: the HTTP server, reading the chunk after us,
    // still has to answer it before a refusal of a later request may take the connection.
    bool requestEnded = false;
    while (!data.isEmpty() && m_phase != Phase::rejected) {
        if (m_phase == Phase::body) {
            const qint64 taken = qMin<qint64>(m_bodyLeft, data.size());
            m_bodyLeft -= taken;
            data = data.sliced(taken);
            if (m_bodyLeft == 0) {
                m_phase = Phase::head;
                requestEnded = true;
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
        const qsizetype room = maxHeaderBytes + 4 - before;
        m_head.append(data.first(qMin<qsizetype>(room, data.size())));
        const qsizetype end = endOfHead(m_head, qMax<qsizetype>(0, before - 3));
        std::optional<Refusal> refusal;
        if (end < 0) {
            if (m_head.size() <= maxHeaderBytes)
                return;
            refusal = Refusal { 431, "Request Header Fields Too Large",
                                QStringLiteral("Las cabeceras de la petición son demasiado largas.") };
        } else {
            data = data.sliced(end - before);
            refusal = judge(QByteArrayView(m_head).first(end));
        }
        if (refusal) {
            refusal->requestLine = requestLineOf(m_head);
            m_head.clear();
            m_phase = Phase::rejected;
            if (requestEnded)
                QMetaObject::invokeMethod(this, [this, r = *refusal] { reject(r); }, Qt::QueuedConnection);
            else
                reject(*refusal);
            return;
        }
        m_head.clear();
        if (m_phase == Phase::head)
            requestEnded = true;
    }
}

std::optional<RequestGuard::Refusal> RequestGuard::judge(QByteArrayView head)
{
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
        bool ok = !value.isEmpty() && value.size() <= 18;
        for (char c : value)
            ok = ok && c >= '0' && c <= '9';
        const qint64 parsed = ok ? value.toLongLong(&ok) : -1;
        if (!ok || (lengthSeen && parsed != length)) {
            return Refusal { 400, "Bad Request",
                             QStringLiteral("La cabecera Content-Length de la petición no es válida.") };
        }
        length = parsed;
        lengthSeen = true;
    }
    if (length > m_bodyLimit) {
        m_drainLeft = qMin(length, maxDrainBytes);
        return Refusal { 413, "Payload Too Large",
                         QStringLiteral("El envío es demasiado grande: el máximo es de %1 MB.")
                                 .arg(m_bodyLimit / (1024 * 1024)) };
    }
    m_bodyLeft = length;
    m_phase = length > 0 ? Phase::body : Phase::head;
    return std::nullopt;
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

void RequestGuard::closeWhenDone()
{
    if (m_answered && m_drainLeft <= 0 && m_socket->bytesToWrite() == 0
        && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->disconnectFromHost();
}

/*
 * Sorts network failures into kinds and gives each kind a fixed Spanish sentence. kindOf() picks
 * the kind from the network code, and the TransferError constructor passes text(kind) to the base.
 * The base keeps every description twice, as a QString for display and as UTF-8 bytes for what().
 */
#include "apierror.h"

// m_utf8 is converted from the member because the parameter has been moved from by then. This
// relies on m_description being declared before m_utf8 in the class.
LocalizedError::LocalizedError(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8())
{
}

APIError::APIError(QString message)
    : LocalizedError(std::move(message))
{
}

TransferError::Kind TransferError::kindOf(QNetworkReply::NetworkError error, bool phoneOffline)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return Kind::Cancelled;
    case QNetworkReply::TimeoutError:
        return Kind::TimedOut;
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError:
        return Kind::Insecure;
    // Someone answered, so there is a network; the service just is not there.
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::TooManyRedirectsError:
        return Kind::Unreachable;
    // The connection was up and broke off; with the network gone as well, that is the cause.
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProtocolFailure:
        // RemoteHostClosedError, for example, gives Offline when phoneOffline is true and
        // Interrupted when it is false.
        return phoneOffline ? Kind::Offline : Kind::Interrupted;
    default:
        // Host lookup failures land here: HostNotFoundError is Offline without a network,
        // Unreachable with one.
        return phoneOffline ? Kind::Offline : Kind::Unreachable;
    }
}

QString TransferError::text(Kind kind)
{
    switch (kind) {
    case Kind::Offline:
        return QStringLiteral("El teléfono no tiene conexión. Vuelve a intentarlo cuando haya señal.");
    case Kind::Unreachable:
        return QStringLiteral("No se pudo llegar al servicio. Vuelve a intentarlo más tarde.");
    case Kind::TimedOut:
        return QStringLiteral("La conexión tardó demasiado y se detuvo. Vuelve a intentarlo con mejor señal.");
    case Kind::Insecure:
        return QStringLiteral("No se pudo hacer una conexión segura. Prueba con otra red o más tarde.");
    case Kind::Interrupted:
        return QStringLiteral("La conexión se cortó antes de terminar. Vuelve a intentarlo.");
    case Kind::Cancelled:
        return QStringLiteral("Has cancelado el envío.");
    }
    // Reached only by a value outside the enumerators, since each of them returns above. The
    // nested call ends at once because Unreachable has its own case.
    return text(Kind::Unreachable);
}

TransferError::TransferError(Kind kind, QNetworkReply::NetworkError error)
    : LocalizedError(text(kind))
    , m_error(error)
    , m_kind(kind)
{
}

DecodingError::DecodingError()
    : LocalizedError(QStringLiteral("No se pudo leer la respuesta del servicio."))
{
}

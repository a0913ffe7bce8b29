#include "apierror.h"

LocalizedError::LocalizedError(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8())
{
}

APIError::APIError(QString message)
    : LocalizedError(std::move(message))
{
}

namespace {

TransferError::Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return TransferError::Kind::Cancelled;
    case QNetworkReply::TimeoutError:
        return TransferError::Kind::TimedOut;
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError:
        return TransferError::Kind::Insecure;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return TransferError::Kind::Interrupted;
    case QNetworkReply::NetworkSessionFailedError:
        return TransferError::Kind::Offline;
    default:
        return TransferError::Kind::Unreachable;
    }
}

} // namespace

TransferError::TransferError(QNetworkReply::NetworkError error, QString description)
    : LocalizedError(std::move(description))
    , m_error(error)
    , m_kind(kindOf(error))
{
}

DecodingError::DecodingError()
    : LocalizedError(QStringLiteral("No se pudo leer la respuesta del servicio."))
{
}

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

TransferError::TransferError(QNetworkReply::NetworkError error, QString description)
    : LocalizedError(std::move(description))
    , m_error(error)
{
}

DecodingError::DecodingError()
    : LocalizedError(QStringLiteral("No se pudo leer la respuesta del servicio."))
{
}

#pragma once

#include <QHttpServerResponder>
#include <QString>

// A request the stand-in refuses: the HTTP status and the Spanish text for the answer's "error".
struct RequestError
{
    QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::BadRequest;
    QString message;
};

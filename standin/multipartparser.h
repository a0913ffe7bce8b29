#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One part of a multipart/form-data body.
struct FormPart
{
    QString name;
    std::optional<QString> fileName;
    QByteArray contentType;
    QByteArray data;
};

// Strict reader of multipart/form-data bodies: the boundary comes from the Content-Type header,
// the body starts with the first delimiter, every part is a named form-data part and the closing
// delimiter is required. Anything else is refused with a Spanish RequestError (400).
class MultipartParser
{
public:
    [[nodiscard]] static QList<FormPart> parse(const QByteArray &contentType, const QByteArray &body);
    // The boundary parameter of a multipart/form-data Content-Type; throws when there is none.
    [[nodiscard]] static QByteArray boundaryOf(const QByteArray &contentType);

    // A body of tiny parts would cost far more memory as parts than as bytes.
    static constexpr qsizetype maxParts = 32;
};

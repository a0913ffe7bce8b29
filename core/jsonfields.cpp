/*
 * Pulls typed values out of JSON objects by key. A malformed field clears the reader's flag,
 * leaves the target as it was and lets reading go on, so a caller reads all its fields and then
 * checks ok() once; no read sets the flag back. The UUID and Base64 decoders at the end check the
 * text themselves before handing it to Qt, and the required reader builds on them.
 */
#include "jsonfields.h"

#include "strictjson.h"

namespace JsonFields {

std::optional<QJsonValue> parse(QByteArrayView text)
{
    const auto document = StrictJson::parse(text);
    if (!document)
        return std::nullopt;
    return StrictJson::toJsonValue(*document);
}

// Turns null into Undefined, which is also what a missing key gives, so the read() overloads test
// for absence once.
QJsonValue OptionalReader::present(const char *key)
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

// An absent field leaves out untouched, not reset, so a value already in it survives. An empty
// string counts as present.
void OptionalReader::read(const char *key, std::optional<QString> &out)
{
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return;
    if (value.isString())
        out = value.toString();
    else
        m_ok = false;
}

void OptionalReader::read(const char *key, std::optional<bool> &out)
{
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return;
    if (value.isBool())
        out = value.toBool();
    else
        m_ok = false;
}

void OptionalReader::read(const char *key, std::optional<double> &out)
{
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return;
    // True for whole numbers too, so 3 reads as 3.0, while the string "3" is malformed.
    if (value.isDouble())
        out = value.toDouble();
    else
        m_ok = false;
}

// For 2.5 the two calls below give 0 and 1, which differ, so the field is malformed; for 0 both
// give 0 and it passes. A whole number written as 3.0 is taken as 3.
void OptionalReader::read(const char *key, std::optional<qint64> &out)
{
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return;
    // toInteger falls back to its default for a fraction or a value beyond 64 bits; asking
    // with two different defaults tells such a value apart from one that equals a default.
    if (value.isDouble() && value.toInteger(0) == value.toInteger(1))
        out = value.toInteger();
    else
        m_ok = false;
}

void OptionalReader::read(const char *key, std::optional<QStringList> &out)
{
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return;
    if (!value.isArray()) {
        m_ok = false;
        return;
    }
    const QJsonArray array = value.toArray();
    // Gathered apart from out, so a wrong element late in the array fails the field without
    // leaving half a list behind.
    QStringList list;
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isString()) {
            m_ok = false;
            return;
        }
        list.append(element.toString());
    }
    out = std::move(list);
}

// No test for absence is needed: neither a missing key nor null is a string, so both fall to the
// malformed branch. The other required reads rely on the same.
void RequiredReader::read(const char *key, QString &out)
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (value.isString())
        out = value.toString();
    else
        m_ok = false;
}

void RequiredReader::read(const char *key, bool &out)
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (value.isBool())
        out = value.toBool();
    else
        m_ok = false;
}

void RequiredReader::readUuid(const char *key, QUuid &out)
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    const auto uuid = value.isString() ? uuidFromText(value.toString()) : std::nullopt;
    if (uuid)
        out = *uuid;
    else
        m_ok = false;
}

void RequiredReader::readInstant(const char *key, double &secondsSinceReferenceDate)
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (value.isDouble())
        secondsSinceReferenceDate = value.toDouble();
    else
        m_ok = false;
}

void RequiredReader::readOptionalBytes(const char *key, std::optional<QByteArray> &out)
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return;
    // An empty string passes the Base64 check, so it sets out to an empty array, which differs
    // from leaving it unset.
    const auto bytes = value.isString() ? bytesFromBase64(value.toString()) : std::nullopt;
    if (bytes)
        out = *bytes;
    else
        m_ok = false;
}

QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromText(const QString &text)
{
    // 32 hex digits and four dashes.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 8+1+4 = 13, 18 and 23.
        const bool dashPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dashPlace ? c != u'-' : !hex)
            return std::nullopt;
    }
    // QUuid::fromString alone would also take braces and give the nil UUID for nonsense.
    return QUuid::fromString(text);
}

std::optional<QByteArray> bytesFromBase64(const QString &text)
{
    // Checked by hand: Qt's decoder, even when asked to abort on errors, lets some
    // non-standard forms through (missing padding among them).
    const qsizetype size = text.size();
    // Every four characters stand for up to three bytes, so a length such as 6 means an incomplete
    // group.
    if (size % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'=') {
            ++padding;
            continue;
        }
        const bool alphabet = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
                || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
        // Once a padding sign was seen, only more of them may follow: "AB=C" is refused here.
        if (!alphabet || padding > 0)
            return std::nullopt;
    }
    // "AA==" holds one byte and "AAA=" two; a third sign would leave too few bits for even one
    // byte.
    if (padding > 2)
        return std::nullopt;
    // The loop let only ASCII through, so toLatin1() loses nothing.
    return QByteArray::fromBase64(text.toLatin1(), QByteArray::Base64Encoding);
}

} // namespace JsonFields

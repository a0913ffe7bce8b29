#pragma once

// Strict field readers and writers shared by the record families. A reader reports one of
// three outcomes: the field is absent (missing or null), present with a value, or malformed,
// in which case the enclosing record fails. Nothing is ever converted between JSON types.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <type_traits>

namespace JsonFields {

// Reads one JSON text strictly by RFC 8259: exactly one value, valid UTF-8, no leniency about
// numbers, escapes or control characters, nesting bounded without recursion. Gives none for
// anything else. Qt's own reader is lenient and refuses underflowing numbers such as 1e-400,
// so every text the app reads goes through this one; writing stays with QJsonDocument. A key
// given twice keeps its last value.
[[nodiscard]] std::optional<QJsonValue> parse(QByteArrayView text);

// Reads optional fields of one object, remembering whether any of them was malformed.
class OptionalReader
{
public:
    explicit OptionalReader(const QJsonObject &object) : m_object(object) { }

    [[nodiscard]] bool ok() const { return m_ok; }

    void read(const char *key, std::optional<QString> &out);
    void read(const char *key, std::optional<bool> &out);
    void read(const char *key, std::optional<double> &out);
    void read(const char *key, std::optional<qint64> &out);
    void read(const char *key, std::optional<QStringList> &out);

    // A nested record, read by its own fromJson.
    template<typename Record>
    void readRecord(const char *key, std::optional<Record> &out)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return;
        out = Record::fromJson(value);
        if (!out)
            m_ok = false;
    }

private:
    [[nodiscard]] QJsonValue present(const char *key);

    QJsonObject m_object;
    bool m_ok = true;
};

// Reads required fields of one object: a missing key or a null fails the record like a
// value of the wrong type does.
class RequiredReader
{
public:
    explicit RequiredReader(const QJsonObject &object) : m_object(object) { }

    [[nodiscard]] bool ok() const { return m_ok; }

    void read(const char *key, QString &out);
    void read(const char *key, bool &out);
    void readUuid(const char *key, QUuid &out);
    void readInstant(const char *key, double &secondsSinceReferenceDate);
    // Optional, despite the reader's name: missing or null leaves out unset.
    void readOptionalBytes(const char *key, std::optional<QByteArray> &out);

    template<typename Record>
    void readRecord(const char *key, Record &out)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        auto record = Record::fromJson(value);
        if (record)
            out = std::move(*record);
        else
            m_ok = false;
    }

private:
    QJsonObject m_object;
    bool m_ok = true;
};

template<typename T>
void writeIfPresent(QJsonObject &object, const char *key, const std::optional<T> &value)
{
    if (!value)
        return;
    if constexpr (std::is_same_v<T, QStringList>)
        object.insert(QLatin1String(key), QJsonArray::fromStringList(*value));
    else if constexpr (std::is_class_v<T> && !std::is_same_v<T, QString>)
        object.insert(QLatin1String(key), value->toJson());
    else
        object.insert(QLatin1String(key), QJsonValue(*value));
}

// Upper-case 8-4-4-4-12 text.
[[nodiscard]] QString uuidText(const QUuid &uuid);
// Only the bare 36-character form, hex digits in either case; no braces, no other layouts.
[[nodiscard]] std::optional<QUuid> uuidFromText(const QString &text);

// Standard padded Base64 of RFC 4648 (usual alphabet, no line breaks, no missing padding).
[[nodiscard]] std::optional<QByteArray> bytesFromBase64(const QString &text);

} // namespace JsonFields

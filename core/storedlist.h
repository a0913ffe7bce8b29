#pragma once

#include "jsonfields.h"
#include "records.h"

#include <QByteArrayList>
#include <QHash>
#include <QJsonDocument>
#include <QUuid>

#include <optional>

// Fast checks the stored-list codec needs for each record type.
[[nodiscard]] bool sameRecord(const DiagnosisRecord &a, const DiagnosisRecord &b);
[[nodiscard]] bool sameRecord(const ChatMessage &a, const ChatMessage &b);
// False when the record holds a number JSON cannot carry (NaN, infinity): written out, it would
// come back as null and make the whole stored list unreadable.
[[nodiscard]] bool isEncodable(const DiagnosisRecord &record);
[[nodiscard]] bool isEncodable(const ChatMessage &record);

// One stored record from the JSON bytes of its object. Sets malformed, and gives none, when the
// bytes are not one JSON object; gives none when they are an object but not a valid record.
template<typename Record>
[[nodiscard]] std::optional<Record> readStoredRecord(const QByteArray &json, bool *malformed)
{
    const auto document = JsonFields::parse(json);
    *malformed = !document || !document->isObject();
    return *malformed ? std::nullopt : Record::fromJson(*document);
}
// Photos make up nearly all of a stored history; this one decodes them without going through
// QJsonValue and QString.
template<>
[[nodiscard]] std::optional<DiagnosisRecord> readStoredRecord(const QByteArray &json, bool *malformed);

// The records of a stored list kept as one buffer, or none when it is not a JSON array of
// valid records.
template<typename Record>
[[nodiscard]] std::optional<QList<Record>> readStoredArray(const QByteArray &json)
{
    const auto document = JsonFields::parse(json);
    if (!document)
        return std::nullopt;
    return recordsFromJson<Record>(*document);
}
// The same for the history, whose photos are read as readStoredRecord reads them.
template<>
[[nodiscard]] std::optional<QList<DiagnosisRecord>> readStoredArray(const QByteArray &json);

// Reads and writes a stored list (history, chat) as a JSON array split into parts: "[", one
// part per record with "," parts between them, "]". Each record's bytes are kept until the record
// changes, so saving a long list encodes only the records that changed, and a store that keeps
// unchanged parts rewrites only those.
template<typename Record>
class StoredListCodec
{
public:
    // The records of a stored buffer, or none when it is not a JSON array of valid records.
    [[nodiscard]] std::optional<QList<Record>> decode(const QByteArrayList &parts)
    {
        if (auto records = decodeParts(parts))
            return records;
        m_cache.clear();
        return readStoredArray<Record>(parts.join());
    }

    // The parts of the JSON array of records, or none when a record cannot be encoded.
    [[nodiscard]] std::optional<QByteArrayList> encode(const QList<Record> &records)
    {
        QHash<QUuid, Cached> next;
        next.reserve(records.size());
        QByteArrayList parts;
        parts.reserve(2 * records.size() + 1);
        parts.append(openBracket());
        for (const Record &record : records) {
            QByteArray bytes;
            const auto cached = m_cache.constFind(record.id);
            if (cached != m_cache.constEnd() && sameRecord(cached->record, record)) {
                bytes = cached->bytes;
            } else {
                if (!isEncodable(record))
                    return std::nullopt;
                bytes = QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact);
            }
            if (parts.size() > 1)
                parts.append(comma());
            parts.append(bytes);
            next.insert(record.id, Cached { record, bytes });
        }
        parts.append(closeBracket());
        m_cache = std::move(next);
        return parts;
    }

private:
    struct Cached
    {
        Record record;
        QByteArray bytes;
    };

    // Parts in the shape encode() makes are read one record at a time, which also gives each
    // record's bytes for the cache. Anything else answers none and is read as one buffer; so the
    // result never differs from reading the joined buffer.
    std::optional<QList<Record>> decodeParts(const QByteArrayList &parts)
    {
        const qsizetype count = parts.size();
        if (count < 2 || (count > 2 && count % 2 == 0) || parts.first() != openBracket()
            || parts.last() != closeBracket())
            return std::nullopt;
        QList<Record> records;
        QHash<QUuid, Cached> cache;
        records.reserve(count / 2);
        for (qsizetype i = 1; i < count - 1; ++i) {
            if (i % 2 == 0) {
                if (parts.at(i) != comma())
                    return std::nullopt;
                continue;
            }
            bool malformed = false;
            auto record = readStoredRecord<Record>(parts.at(i), &malformed);
            if (!record)
                return std::nullopt;
            cache.insert(record->id, Cached { *record, parts.at(i) });
            records.append(std::move(*record));
        }
        m_cache = std::move(cache);
        return records;
    }

    static const QByteArray &openBracket()
    {
        static const QByteArray bytes("[");
        return bytes;
    }
    static const QByteArray &comma()
    {
        static const QByteArray bytes(",");
        return bytes;
    }
    static const QByteArray &closeBracket()
    {
        static const QByteArray bytes("]");
        return bytes;
    }

    QHash<QUuid, Cached> m_cache;
};

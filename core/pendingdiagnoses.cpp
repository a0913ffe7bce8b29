/*
 * Turns waiting photos into JSON and back, and keeps the list of them in step with the settings
 * store. The constructor loads the list once; after that the copy in memory is what find() and the
 * changes work on. A change edits that list first, then calls save(), then emits changed(), so a
 * listener already sees the new entries. The whole list is encoded again on each save.
 */
#include "pendingdiagnoses.h"

#include "jsonfields.h"

#include <cmath>

using namespace Qt::StringLiterals;

std::optional<PendingDiagnosis> PendingDiagnosis::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    PendingDiagnosis entry;
    JsonFields::RequiredReader in(object);
    in.readUuid("id", entry.id);
    in.readInstant("date", entry.date.secondsSinceReferenceDate);
    in.read("organ", entry.organ);
    in.read("province", entry.province);
    // The field is a plain QByteArray, so a local optional takes the value first; a missing upload
    // and an empty one are both refused below.
    std::optional<QByteArray> upload;
    in.readOptionalBytes("uploadData", upload);
    in.readOptionalBytes("imageData", entry.imageData);
    in.read("failure", entry.failure);
    in.read("refused", entry.refused);
    // Without the upload there is nothing to send.
    if (!in.ok() || !upload || upload->isEmpty())
        return std::nullopt;
    entry.upload = std::move(*upload);
    return entry;
}

QJsonObject PendingDiagnosis::toJson() const
{
    QJsonObject out;
    out.insert("id"_L1, JsonFields::uuidText(id));
    out.insert("date"_L1, date.secondsSinceReferenceDate);
    out.insert("organ"_L1, organ);
    out.insert("province"_L1, province);
    out.insert("uploadData"_L1, QString::fromLatin1(upload.toBase64()));
    // No image leaves the key out, while an image of no bytes is written as an empty string, so
    // the two stay distinct.
    if (imageData)
        out.insert("imageData"_L1, QString::fromLatin1(imageData->toBase64()));
    out.insert("failure"_L1, failure);
    out.insert("refused"_L1, refused);
    return out;
}

bool sameRecord(const PendingDiagnosis &a, const PendingDiagnosis &b)
{
    // The photos are shared between a list and its copies: the same buffer is the usual case.
    const auto sameBytes = [](const QByteArray &x, const QByteArray &y) {
        // Equal sizes are required first, since two arrays can start at the same address and
        // differ in length. A shared buffer then skips the byte comparison.
        return x.size() == y.size() && (x.constData() == y.constData() || x == y);
    };
    // The cheap fields come first, so that photo bytes are compared only when all else matches.
    return a.id == b.id && a.date == b.date && a.organ == b.organ && a.province == b.province
            && a.failure == b.failure && a.refused == b.refused && sameBytes(a.upload, b.upload)
            && a.imageData.has_value() == b.imageData.has_value()
            && (!a.imageData || sameBytes(*a.imageData, *b.imageData));
}

bool isEncodable(const PendingDiagnosis &record)
{
    // JSON has no NaN or infinity, and fromJson() refuses an entry without upload bytes.
    return std::isfinite(record.date.secondsSinceReferenceDate) && !record.upload.isEmpty();
}

PendingDiagnoses::PendingDiagnoses(SettingsStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    const auto parts = m_store->dataParts(storeKey);
    if (!parts)
        return;
    auto entries = m_codec.decode(*parts);
    // Nothing stored returned above, so the flag marks only a list that exists but did not decode.
    m_unreadable = !entries;
    m_entries = entries.value_or(QList<PendingDiagnosis>());
}

std::optional<PendingDiagnosis> PendingDiagnoses::find(const QUuid &id) const
{
    for (const PendingDiagnosis &entry : m_entries) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

void PendingDiagnoses::keep(const PendingDiagnosis &entry)
{
    bool replaced = false;
    // A replaced entry keeps its place: keeping a new B in A, B, C gives A, B, C, not A, C, B.
    for (PendingDiagnosis &existing : m_entries) {
        if (existing.id == entry.id) {
            existing = entry;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_entries.append(entry);
    save();
    emit changed();
}

bool PendingDiagnoses::remove(const QUuid &id)
{
    const qsizetype removed = m_entries.removeIf([&id](const PendingDiagnosis &entry) { return entry.id == id; });
    if (removed == 0)
        return false;
    save();
    emit changed();
    return true;
}

void PendingDiagnoses::dropAll(const QList<QUuid> &ids)
{
    const qsizetype removed = m_entries.removeIf([&ids](const PendingDiagnosis &entry) { return ids.contains(entry.id); });
    // With no match there is neither a write nor a signal.
    if (removed == 0)
        return;
    save();
    emit changed();
}

void PendingDiagnoses::save()
{
    // Encoding comes before any write, so a failure leaves the stored list and the unreadable flag
    // as they were.
    const auto parts = m_codec.encode(m_entries);
    if (!parts)
        return;
    if (m_unreadable) {
        // A list an earlier version of this code could not read is the farmer's photos still.
        const QString aside = storeKey + u".unreadable"_s;
        if (const auto buffer = m_store->data(storeKey); buffer && !m_store->contains(aside))
            m_store->setData(aside, *buffer);
        // From here on storeKey holds a list written by this codec, so later saves set nothing
        // aside.
        m_unreadable = false;
    }
    m_store->setDataParts(storeKey, *parts);
}

#include "storedlist.h"

#include "strictjson.h"

#include <cmath>

namespace {

bool finite(const std::optional<double> &value)
{
    return !value || std::isfinite(*value);
}

// Photos are shared, not copied, between a record and the cached copy of it, so the same
// photo value is the usual case, and it needs no decoding; comparing the bytes is the fallback.
bool sameBytes(const PhotoData &a, const PhotoData &b)
{
    return a.sharesWith(b) || a == b;
}

} // namespace

bool sameRecord(const DiagnosisRecord &a, const DiagnosisRecord &b)
{
    if (!sameBytes(a.imageData, b.imageData))
        return false;
    DiagnosisRecord withoutPhotoA = a;
    DiagnosisRecord withoutPhotoB = b;
    withoutPhotoA.imageData.reset();
    withoutPhotoB.imageData.reset();
    return withoutPhotoA == withoutPhotoB;
}

bool sameRecord(const ChatMessage &a, const ChatMessage &b)
{
    return a == b;
}

bool isEncodable(const DiagnosisRecord &record)
{
    const Diagnosis &diagnosis = record.diagnosis;
    const bool fcfaFinite = !diagnosis.treatments || !diagnosis.treatments->chemicalCommercial
            || finite(diagnosis.treatments->chemicalCommercial->costEstimateFcfa);
    return std::isfinite(record.date.secondsSinceReferenceDate) && finite(diagnosis.severityPercentage)
            && finite(diagnosis.confidence) && fcfaFinite;
}

bool isEncodable(const ChatMessage &record)
{
    return std::isfinite(record.date.secondsSinceReferenceDate);
}

namespace {

// Where text, a string the parser read from source, lies in source byte for byte; -1 when it
// is nowhere there unchanged (it had escapes).
qsizetype findUnchanged(const QByteArray &source, std::string_view text)
{
    const std::string_view within(source.constData(), size_t(source.size()));
    const std::string_view start = text.substr(0, 64);
    // A few places at most: a record made to repeat the photo's start everywhere must not make
    // the search quadratic; it is copied instead.
    size_t at = within.find(start);
    for (int tries = 0; tries < 4 && at != std::string_view::npos; ++tries, at = within.find(start, at + 1)) {
        if (within.substr(at, text.size()) == text)
            return qsizetype(at);
    }
    return -1;
}

// source, when given, is the text element was parsed from: a photo found there unchanged is kept
// as a range of it instead of a copy.
std::optional<DiagnosisRecord> recordFromElement(simdjson::dom::element element, const QByteArray *source)
{
    // Everything but the photo goes through the ordinary reader; the photo, nearly all of the
    // bytes, is checked and kept as the parser's text, to be decoded when it is first shown.
    // The last "imageData" counts, as in the ordinary reader.
    QJsonObject withoutPhoto;
    std::optional<simdjson::dom::element> photo;
    for (const auto field : simdjson::dom::object(element)) {
        if (field.key == "imageData")
            photo = field.value;
        else
            withoutPhoto.insert(StrictJson::toQString(field.key), StrictJson::toJsonValue(field.value));
    }
    auto record = DiagnosisRecord::fromJson(withoutPhoto);
    if (!record || !photo || photo->is_null())
        return record;
    if (!photo->is_string())
        return std::nullopt;
    const std::string_view text(*photo);
    const qsizetype at = source && !text.empty() ? findUnchanged(*source, text) : -1;
    auto imageData = at >= 0 ? PhotoData::fromBase64(*source, at, qsizetype(text.size()))
                             : PhotoData::fromBase64(QByteArray(text.data(), qsizetype(text.size())));
    if (!imageData)
        return std::nullopt;
    record->imageData = std::move(*imageData);
    return record;
}

} // namespace

template<>
std::optional<DiagnosisRecord> readStoredRecord(const QByteArray &json, bool *malformed)
{
    const auto document = StrictJson::parse(json);
    *malformed = !document || !document->is_object();
    if (*malformed)
        return std::nullopt;
    return recordFromElement(*document, &json);
}

template<>
std::optional<QList<DiagnosisRecord>> readStoredArray(const QByteArray &json)
{
    const auto document = StrictJson::parse(json);
    if (!document || !document->is_array())
        return std::nullopt;
    QList<DiagnosisRecord> records;
    for (const auto element : simdjson::dom::array(*document)) {
        // Anything but an object is no record, as for the ordinary reader.
        // The photos are copied out: a range would keep the whole list's buffer for each.
        auto record = element.is_object() ? recordFromElement(element, nullptr) : std::nullopt;
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

#include "storedlist.h"

#include "strictjson.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

bool finite(const std::optional<double> &value)
{
    return !value || std::isfinite(*value);
}

// Photos are shared, not copied, between a record and the cached copy of it, so the same
// buffer is the usual case; comparing the bytes is the fallback.
bool sameBytes(const std::optional<QByteArray> &a, const std::optional<QByteArray> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (a->size() != b->size())
        return false;
    return a->constData() == b->constData() || *a == *b;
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

// Standard Base64 with the same strictness as the record reader: a length that is a multiple
// of four, only the standard alphabet, and at most two "=" at the very end.
std::optional<QByteArray> decodeBase64(QByteArrayView text)
{
    static const auto table = [] {
        std::array<quint8, 256> values;
        values.fill(0xff);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (quint8 i = 0; i < 64; ++i)
            values[quint8(alphabet[i])] = i;
        return values;
    }();
    const qsizetype size = text.size();
    if (size % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    if (size > 0 && text[size - 1] == '=')
        padding = (size > 1 && text[size - 2] == '=') ? 2 : 1;
    const qsizetype groups = size / 4;
    QByteArray bytes(groups * 3 - padding, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const quint8 *>(text.data());
    auto *out = reinterpret_cast<quint8 *>(bytes.data());
    const qsizetype fullGroups = padding ? groups - 1 : groups;
    quint8 bad = 0;
    for (qsizetype g = 0; g < fullGroups; ++g, in += 4, out += 3) {
        const quint8 a = table[in[0]], b = table[in[1]], c = table[in[2]], d = table[in[3]];
        bad |= a | b | c | d;
        out[0] = quint8(a << 2 | b >> 4);
        out[1] = quint8(b << 4 | c >> 2);
        out[2] = quint8(c << 6 | d);
    }
    if (bad & 0xc0)
        return std::nullopt;
    if (padding) {
        const quint8 a = table[in[0]], b = table[in[1]], c = padding == 1 ? table[in[2]] : 0;
        if ((a | b | c) & 0xc0)
            return std::nullopt;
        out[0] = quint8(a << 2 | b >> 4);
        if (padding == 1)
            out[1] = quint8(b << 4 | c >> 2);
    }
    return bytes;
}

} // namespace

template<>
std::optional<DiagnosisRecord> readStoredRecord(const QByteArray &json, bool *malformed)
{
    const auto document = StrictJson::parse(json);
    *malformed = !document || !document->is_object();
    if (*malformed)
        return std::nullopt;
    // Everything but the photo goes through the ordinary reader; the photo, nearly all of the
    // bytes, is decoded straight from the parser's text. The last "imageData" counts, as in
    // the ordinary reader.
    QJsonObject withoutPhoto;
    std::optional<simdjson::dom::element> photo;
    for (const auto field : simdjson::dom::object(*document)) {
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
    record->imageData = decodeBase64(QByteArrayView(text.data(), qsizetype(text.size())));
    if (!record->imageData)
        return std::nullopt;
    return record;
}

#include "storedlist.h"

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

// The spans of a JSON object's text that matter to the photo path; found by a small scanner that
// gives up (and leaves the record to the full reader) on anything it does not expect.
struct PhotoSpan
{
    qsizetype valueBegin = -1; // the opening quote of the photo's string
    qsizetype valueEnd = -1;   // one past its closing quote
};

class ObjectScanner
{
public:
    explicit ObjectScanner(const QByteArray &json) : m_text(json.constData()), m_size(json.size()) { }

    // The span of the top-level "imageData" string, if the object has exactly one and it holds
    // no escapes; false when the text is not laid out as expected.
    bool findPhoto(PhotoSpan *span)
    {
        skipSpace();
        if (!take('{'))
            return false;
        skipSpace();
        if (take('}'))
            return atEnd();
        for (;;) {
            skipSpace();
            const qsizetype keyBegin = m_pos;
            bool escaped = false;
            if (!skipString(&escaped) || escaped)
                return false;
            const QByteArrayView key(m_text + keyBegin + 1, m_pos - keyBegin - 2);
            skipSpace();
            if (!take(':'))
                return false;
            skipSpace();
            if (key == "imageData" && peek() == '"') {
                if (span->valueBegin >= 0)
                    return false; // a repeated key: left to the full reader
                span->valueBegin = m_pos;
                if (!skipString(&escaped) || escaped)
                    return false;
                span->valueEnd = m_pos;
            } else if (!skipValue()) {
                return false;
            }
            skipSpace();
            if (take('}'))
                return atEnd();
            if (!take(','))
                return false;
        }
    }

private:
    char peek() const { return m_pos < m_size ? m_text[m_pos] : '\0'; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    void skipSpace()
    {
        while (m_pos < m_size && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }
    bool atEnd()
    {
        skipSpace();
        return m_pos == m_size;
    }
    // Strings are found with memchr: a photo is hundreds of kilobytes of one string.
    bool skipString(bool *escaped)
    {
        if (!take('"'))
            return false;
        const char *begin = m_text + m_pos;
        const char *end = m_text + m_size;
        const auto *quote = static_cast<const char *>(memchr(begin, '"', size_t(end - begin)));
        if (!quote)
            return false;
        if (!memchr(begin, '\\', size_t(quote - begin))) {
            m_pos = quote + 1 - m_text;
            return true;
        }
        *escaped = true;
        for (const char *p = begin; p < end; ++p) {
            if (*p == '\\') {
                ++p;
            } else if (*p == '"') {
                m_pos = p + 1 - m_text;
                return true;
            }
        }
        return false;
    }
    // Up to the "," or "}" that ends a member's value. It need not check the value: the text
    // goes through the full JSON reader afterwards.
    bool skipValue()
    {
        int depth = 0;
        while (m_pos < m_size) {
            const char c = m_text[m_pos];
            if (c == '"') {
                bool escaped = false;
                if (!skipString(&escaped))
                    return false;
                continue;
            }
            if (depth == 0 && (c == ',' || c == '}'))
                return true;
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth < 0)
                return false;
            ++m_pos;
        }
        return false;
    }

    const char *m_text;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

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
    PhotoSpan span;
    if (!ObjectScanner(json).findPhoto(&span) || span.valueBegin < 0) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        *malformed = error.error != QJsonParseError::NoError || !document.isObject();
        return *malformed ? std::nullopt : DiagnosisRecord::fromJson(document.object());
    }
    // The record without its photo goes through the ordinary reader; the photo is put back after.
    QByteArray withoutPhoto;
    withoutPhoto.reserve(json.size() - (span.valueEnd - span.valueBegin) + 4);
    withoutPhoto.append(json.constData(), span.valueBegin);
    withoutPhoto.append("null");
    withoutPhoto.append(json.constData() + span.valueEnd, json.size() - span.valueEnd);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(withoutPhoto, &error);
    *malformed = error.error != QJsonParseError::NoError || !document.isObject();
    if (*malformed)
        return std::nullopt;
    auto record = DiagnosisRecord::fromJson(document.object());
    if (!record)
        return std::nullopt;
    record->imageData = decodeBase64(QByteArrayView(json).sliced(span.valueBegin + 1, span.valueEnd - span.valueBegin - 2));
    if (!record->imageData)
        return std::nullopt;
    return record;
}

#include "photodata.h"

#include <QHashFunctions>
#include <QMutex>
#include <QMutexLocker>

#include <array>

struct PhotoData::Shared
{
    QMutex mutex;
    // The checked Base64 text while the bytes wait to be decoded, as a range of a buffer that
    // may hold more; empty once they are decoded.
    QByteArray source;
    qsizetype offset = 0;
    qsizetype size = 0;
    std::optional<QByteArray> bytes;

    [[nodiscard]] QByteArrayView text() const { return QByteArrayView(source).sliced(offset, size); }
};

namespace {

const std::array<quint8, 256> &base64Values()
{
    static const auto table = [] {
        std::array<quint8, 256> values;
        values.fill(0xff);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (quint8 i = 0; i < 64; ++i)
            values[quint8(alphabet[i])] = i;
        return values;
    }();
    return table;
}

// The number of "=" at the end of a text whose length is a multiple of four.
qsizetype paddingOf(QByteArrayView text)
{
    const qsizetype size = text.size();
    if (size == 0 || text[size - 1] != '=')
        return 0;
    return text[size - 2] == '=' ? 2 : 1;
}

// The same check as the decoder's, without the decoding: written as plain comparisons so that
// the compiler can run it over many characters at a time.
bool isBase64(QByteArrayView text)
{
    if (text.size() % 4 != 0)
        return false;
    const qsizetype padding = paddingOf(text);
    const qsizetype checked = text.size() - padding;
    const auto *in = reinterpret_cast<const quint8 *>(text.data());
    // Bitwise, not short-circuit, operators: no branch per character.
    quint8 bad = 0;
    for (qsizetype i = 0; i < checked; ++i) {
        const quint8 c = in[i];
        const quint8 letter = quint8(quint8((c | 0x20) - 'a') < 26);
        const quint8 digit = quint8(quint8(c - '0') < 10);
        const quint8 sign = quint8(c == '+') | quint8(c == '/');
        bad |= quint8(letter | digit | sign) ^ 1;
    }
    return !bad;
}

} // namespace

PhotoData::PhotoData(const QByteArray &bytes)
    : m_photo(std::make_shared<Shared>())
{
    m_photo->bytes = bytes;
}

PhotoData::PhotoData(const std::optional<QByteArray> &bytes)
{
    if (bytes) {
        m_photo = std::make_shared<Shared>();
        m_photo->bytes = *bytes;
    }
}

std::optional<PhotoData> PhotoData::fromBase64(const QByteArray &text)
{
    return fromBase64(text, 0, text.size());
}

std::optional<PhotoData> PhotoData::fromBase64(const QByteArray &source, qsizetype offset, qsizetype size)
{
    if (offset < 0 || size < 0 || offset > source.size() - size
        || !isBase64(QByteArrayView(source).sliced(offset, size)))
        return std::nullopt;
    PhotoData photo;
    photo.m_photo = std::make_shared<Shared>();
    // An empty text is an empty photo, with nothing left to decode.
    if (size == 0) {
        photo.m_photo->bytes = QByteArray();
        return photo;
    }
    photo.m_photo->source = source;
    photo.m_photo->offset = offset;
    photo.m_photo->size = size;
    return photo;
}

std::optional<QByteArray> PhotoData::decodeBase64(QByteArrayView text)
{
    const auto &table = base64Values();
    const qsizetype size = text.size();
    if (size % 4 != 0)
        return std::nullopt;
    const qsizetype padding = paddingOf(text);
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

const QByteArray &PhotoData::operator*() const
{
    Shared &photo = *m_photo;
    const QMutexLocker lock(&photo.mutex);
    if (!photo.bytes) {
        // The text was checked when it was read, so it decodes.
        photo.bytes = decodeBase64(photo.text()).value_or(QByteArray());
        photo.source = QByteArray();
    }
    // Never changed again once set, so it may be read without the lock.
    return *photo.bytes;
}

QByteArray PhotoData::value_or(const QByteArray &fallback) const
{
    return has_value() ? **this : fallback;
}

std::optional<QByteArray> PhotoData::toOptional() const
{
    if (!has_value())
        return std::nullopt;
    return **this;
}

QByteArray PhotoData::base64() const
{
    if (!m_photo)
        return {};
    {
        const QMutexLocker lock(&m_photo->mutex);
        if (!m_photo->bytes)
            return m_photo->text().toByteArray();
    }
    return (**this).toBase64();
}

bool PhotoData::isEmpty() const
{
    if (!m_photo)
        return true;
    // A text still waiting is never empty: an empty one is decoded as it is read.
    const QMutexLocker lock(&m_photo->mutex);
    return m_photo->bytes && m_photo->bytes->isEmpty();
}

bool PhotoData::isEncoded() const
{
    if (!m_photo)
        return false;
    const QMutexLocker lock(&m_photo->mutex);
    return !m_photo->bytes.has_value();
}

bool operator==(const PhotoData &a, const PhotoData &b)
{
    if (a.m_photo == b.m_photo)
        return true;
    if (!a.m_photo || !b.m_photo)
        return false;
    // The same text is the same bytes; different texts may still be (unused bits of the last
    // group), so only the bytes decide that.
    if (a.isEncoded() && b.isEncoded() && a.base64() == b.base64())
        return true;
    return *a == *b;
}

size_t qHash(const PhotoData &key, size_t seed)
{
    return key ? qHash(*key, seed) : qHash(false, seed);
}

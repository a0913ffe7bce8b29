#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <optional>

// The photo of a history entry: JPEG bytes, or none. A photo read from the stored history keeps
// its checked Base64 text and is decoded the first time its bytes are asked for, so that loading
// a long history does not decode photos nobody looks at; copies share the one decoding. Reads
// like a std::optional<QByteArray>, and is safe to read from several threads at once.
class PhotoData
{
public:
    PhotoData() = default;
    PhotoData(std::nullopt_t) { }
    PhotoData(const QByteArray &bytes);
    PhotoData(const char *bytes) : PhotoData(QByteArray(bytes)) { }
    PhotoData(const std::optional<QByteArray> &bytes);

    // A photo from its stored Base64 text: standard alphabet, a length that is a multiple of
    // four, at most two "=" at the very end. None when the text breaks any of that.
    [[nodiscard]] static std::optional<PhotoData> fromBase64(const QByteArray &text);
    // The same for the text that lies at offset in source, size bytes long: the photo keeps
    // source (shared, not copied) until it is decoded.
    [[nodiscard]] static std::optional<PhotoData> fromBase64(const QByteArray &source, qsizetype offset, qsizetype size);
    // The bytes of such a text, decoded at once; none when the text is not of that form.
    [[nodiscard]] static std::optional<QByteArray> decodeBase64(QByteArrayView text);

    [[nodiscard]] bool has_value() const { return m_photo != nullptr; }
    explicit operator bool() const { return has_value(); }
    // The bytes; only for a photo that has a value. Decodes on first use.
    [[nodiscard]] const QByteArray &operator*() const;
    [[nodiscard]] const QByteArray *operator->() const { return &**this; }
    [[nodiscard]] const QByteArray &value() const { return **this; }
    [[nodiscard]] QByteArray value_or(const QByteArray &fallback) const;
    [[nodiscard]] std::optional<QByteArray> toOptional() const;
    void reset() { m_photo.reset(); }

    // The Base64 text of the bytes; the stored text as it was read while it is still at hand.
    [[nodiscard]] QByteArray base64() const;
    // No photo, or one of no bytes; answered without decoding.
    [[nodiscard]] bool isEmpty() const;
    // Whether the bytes are still waiting to be decoded.
    [[nodiscard]] bool isEncoded() const;
    // True when both are copies of the same photo value: equal without comparing any bytes.
    [[nodiscard]] bool sharesWith(const PhotoData &other) const { return m_photo == other.m_photo; }

    friend bool operator==(const PhotoData &a, const PhotoData &b);

private:
    struct Shared;
    std::shared_ptr<Shared> m_photo;
};

[[nodiscard]] size_t qHash(const PhotoData &key, size_t seed = 0);

#include "thumbnailcache.h"

#include <QBuffer>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>

namespace {
// About 600 thumbnails of 144 × 144: far more than a screen shows.
constexpr qsizetype cacheBytes = 48 * 1024 * 1024;
}

ThumbnailCache::ThumbnailCache(QObject *parent)
    : QObject(parent)
    , m_images(cacheBytes)
{
}

ThumbnailCache::Lookup ThumbnailCache::lookup(const QUuid &id, const PhotoData &photo, int pixels)
{
    const Key key{id, pixels};
    const auto cached = [this, &key]() -> std::optional<Lookup> {
        const QImage *image = m_images.object(key);
        if (!image)
            return std::nullopt;
        return image->isNull() ? Lookup{Status::NotAnImage, {}} : Lookup{Status::Ready, *image};
    };
    if (auto found = cached())
        return *found;
    if (photo.isEmpty() || pixels <= 0)
        return {Status::NotAnImage, {}};
    if (!m_pending.contains(key)) {
        m_pending.insert(key);
        ++m_decodings;
        // A worker that is done before the coroutine waits lets it finish right here, ready()
        // included, so the answer may already be in the cache.
        decode(key, photo);
        if (auto found = cached())
            return *found;
    }
    return {};
}

QCoro::Task<> ThumbnailCache::decode(Key key, PhotoData photo)
{
    QPointer<ThumbnailCache> self(this);
    const int pixels = key.pixels;
    // A named future: GCC 12 destroys a lambda temporary inside a co_await operand twice, which
    // drops the captured photo's reference count once too often.
    QFuture<QImage> decoded = QtConcurrent::run([photo, pixels] { return decodeThumbnail(*photo, pixels); });
    QImage image = co_await decoded;
    if (!self)
        co_return;
    m_pending.remove(key);
    const qsizetype cost = std::max<qsizetype>(1, image.sizeInBytes());
    m_images.insert(key, new QImage(std::move(image)), cost);
    emit ready(key.id, key.pixels);
}

QImage ThumbnailCache::decodeThumbnail(const QByteArray &photo, int pixels)
{
    if (photo.isEmpty() || pixels <= 0)
        return {};
    QBuffer buffer;
    buffer.setData(photo);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    // Aspect fill: the shorter side meets the square; the decoder does the scaling, before any
    // EXIF turn, which keeps the shorter side shorter.
    const double scale = std::min(1.0, double(pixels) / std::min(size.width(), size.height()));
    const QSize scaled(std::max(1, int(std::lround(size.width() * scale))),
                       std::max(1, int(std::lround(size.height() * scale))));
    reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    const int side = std::min(image.width(), image.height());
    image = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    if (side != pixels)
        image = image.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

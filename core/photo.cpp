#include "photo.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QRect>
#include <QtMath>

#include <algorithm>

Photo::Photo(QImage image, qreal scale)
    : m_image(std::move(image))
    , m_scale(scale > 0 ? scale : 1.0)
    , m_size(QSizeF(m_image.size()) / m_scale)
{
}

Photo Photo::fromEncoded(const QByteArray &encoded)
{
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Camera photos are usually stored sideways with an orientation tag; everything downstream
    // (crop, resize, display) works in the frame the farmer saw.
    reader.setAutoTransform(true);
    return Photo(reader.read());
}

Photo Photo::withPointSize(QImage image, QSizeF size)
{
    const qreal longer = std::max(size.width(), size.height());
    const int longerPixels = std::max(image.width(), image.height());
    Photo result(std::move(image), longer > 0 && longerPixels > 0 ? longerPixels / longer : 1.0);
    result.m_size = size;
    return result;
}

QSizeF Photo::resizedSize(QSizeF size, qreal maxSide)
{
    const qreal longer = std::max(size.width(), size.height());
    if (maxSide >= longer)
        return size;
    const qreal k = maxSide / longer;
    return QSizeF(k * size.width(), k * size.height());
}

QSize Photo::pixelsOf(QSizeF points)
{
    // Rendered at the display scale, which is 1 on the desktop: one pixel per point, rounded to
    // whole pixels, while the point size keeps its fraction.
    return QSize(std::max(1, qRound(points.width())), std::max(1, qRound(points.height())));
}

Photo Photo::resized(qreal maxSide) const
{
    const QSizeF points = resizedSize(m_size, maxSide);
    if (points == m_size)
        return *this;
    Photo result(m_image.scaled(pixelsOf(points), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    result.m_size = points;
    return result;
}

QRect Photo::centerCropPixels(QSizeF size, qreal scale, QSize bitmap, qreal aspectWidth, qreal aspectHeight)
{
    const qreal r = aspectWidth / aspectHeight;
    const qreal w = size.width();
    const qreal h = size.height();
    QRectF points;
    if (r < w / h)
        points = QRectF((w - r * h) * 0.5, 0, r * h, h);
    else
        points = QRectF(0, (h - w / r) * 0.5, w, w / r);

    // Widen to whole pixels so no displayed point is lost, then stay inside the bitmap.
    const int left = qFloor(points.left() * scale);
    const int top = qFloor(points.top() * scale);
    const int right = qCeil(points.right() * scale);
    const int bottom = qCeil(points.bottom() * scale);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & QRect(QPoint(0, 0), bitmap);
}

Photo Photo::centerCrop(qreal aspectWidth, qreal aspectHeight) const
{
    if (m_image.isNull())
        return *this;
    const QRect pixels = centerCropPixels(m_size, m_scale, m_image.size(), aspectWidth, aspectHeight);
    if (pixels.isEmpty())
        return *this;
    const QImage cut = m_image.copy(pixels);
    if (cut.isNull())
        return *this;
    return Photo(cut, m_scale);
}

int Photo::writerQuality(qreal quality)
{
    // 0.85 is 85, 0.78 is 78.
    return qBound(0, qRound(quality * 100), 100);
}

QByteArray Photo::jpegData(qreal quality) const
{
    if (m_image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(writerQuality(quality));
    if (!writer.write(m_image))
        return {};
    return bytes;
}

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

Photo Photo::resized(qreal maxSide) const
{
    const qreal longer = std::max(m_size.width(), m_size.height());
    if (maxSide >= longer)
        return *this;

    const qreal k = maxSide / longer;
    const QSizeF points(k * m_size.width(), k * m_size.height());
    // The result is rendered at the display scale, which is 1 on the desktop: the bitmap has one
    // pixel per point, rounded to whole pixels, while the point size keeps its fraction.
    const QSize pixels(std::max(1, qRound(points.width())), std::max(1, qRound(points.height())));
    Photo result(m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    result.m_size = points;
    return result;
}

Photo Photo::centerCrop(qreal aspectWidth, qreal aspectHeight) const
{
    if (m_image.isNull())
        return *this;

    const qreal r = aspectWidth / aspectHeight;
    const qreal w = m_size.width();
    const qreal h = m_size.height();
    QRectF points;
    if (r < w / h)
        points = QRectF((w - r * h) * 0.5, 0, r * h, h);
    else
        points = QRectF(0, (h - w / r) * 0.5, w, w / r);

    // Widen to whole pixels so no displayed point is lost, then stay inside the bitmap.
    const int left = qFloor(points.left() * m_scale);
    const int top = qFloor(points.top() * m_scale);
    const int right = qCeil(points.right() * m_scale);
    const int bottom = qCeil(points.bottom() * m_scale);
    const QRect pixels = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & m_image.rect();
    if (pixels.isEmpty())
        return *this;

    const QImage cut = m_image.copy(pixels);
    if (cut.isNull())
        return *this;
    return Photo(cut, m_scale);
}

QByteArray Photo::jpegData(qreal quality) const
{
    if (m_image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // The 0-to-1 quality scale maps onto the writer's 0-to-100 one: 0.85 is 85, 0.78 is 78.
    writer.setQuality(qBound(0, qRound(quality * 100), 100));
    if (!writer.write(m_image))
        return {};
    return bytes;
}

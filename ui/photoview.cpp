/*
 * Paints an image over the whole item, cropped evenly and with rounded corners if a radius is set.
 * Each setter drops an unchanged value, and otherwise signals and asks for a repaint.
 */
#include "photoview.h"

#include <QPainter>
#include <QPainterPath>

PhotoView::PhotoView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void PhotoView::setImage(const QImage &image)
{
    // Compares identity, not pixels: copies sharing data match, while the same picture decoded
    // twice counts as new.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    emit imageChanged();
    update();
}

void PhotoView::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void PhotoView::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // Aspect fill: the smaller scale that still covers the item, centred.
    const QSizeF source = m_image.size();
    const qreal scale = std::max(width() / source.width(), height() / source.height());
    const QSizeF shown(width() / scale, height() / scale);
    // The cut is in image pixels: 400 x 300 in a 100 x 100 item gives scale 1/3, so 300 x 300 is
    // taken from (50, 0).
    const QRectF cut((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2, shown.width(),
                     shown.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_radius > 0) {
        QPainterPath corners;
        corners.addRoundedRect(QRectF(0, 0, width(), height()), m_radius, m_radius);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipPath(corners);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), m_image, cut);
}

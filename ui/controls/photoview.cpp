/*
 * Paints an image held in memory so that it covers the item, cropped evenly around its centre. The
 * setters ignore unchanged values and otherwise signal and schedule a repaint; paint() works out
 * the crop afresh from the item's current size.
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
    // The key identifies shared pixel data, not its content: a copy of the same image is skipped,
    // an equal one built separately is not.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    emit imageChanged();
    update();
}

void PhotoView::setCornerRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_cornerRadius))
        return;
    m_cornerRadius = radius;
    emit cornerRadiusChanged();
    update();
}

void PhotoView::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // Aspect fill: the smaller scale that still covers the item, centred.
    const QSizeF source = m_image.size();
    const qreal scale = std::max(width() / source.width(), height() / source.height());
    // The item's size in image pixels. A 400x300 image in a 100x100 item has scale max(0.25,
    // 0.333), so 300x300 is shown, cut from x 50, y 0.
    const QSizeF shown(width() / scale, height() / scale);
    const QRectF cut((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2, shown.width(),
                     shown.height());
    painter->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, width(), height()), m_cornerRadius, m_cornerRadius);
        painter->setClipPath(clip);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), m_image, cut);
}

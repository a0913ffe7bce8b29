#include "softshadow.h"

#include "alphablur.h"

#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QPromise>
#include <QThreadPool>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

int extentOf(qreal deviation)
{
    return int(std::ceil(3 * deviation));
}

// The shape of the given size blurred, with extentOf(deviation) clear on every side, tinted.
QImage makeBlurredShape(const QColor &color, qreal deviation, qreal cornerRadius, QSize shape)
{
    const int e = extentOf(deviation);
    const QSize size = shape + QSize(2 * e, 2 * e);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(e, e), shape), cornerRadius, cornerRadius);
        painter.fillPath(path, Qt::black);
    }
    return AlphaBlur::shadow(image, deviation, color);
}

// The same, kept per look and size for the process: few looks, many cards. Asked for by a
// worker ahead of the first frame and while a scene is synchronised, and every window (an
// off-screen one too) synchronises on a thread of its own, so the kept pictures are shared under
// a lock. A picture is made outside it, once: whoever asks while it is being made waits for it.
QImage blurredShape(const QColor &color, qreal deviation, qreal cornerRadius, QSize shape)
{
    static QHash<QString, QFuture<QImage>> images;
    static QMutex lock;
    const QString key = QStringLiteral("%1/%2/%3/%4x%5").arg(color.name(QColor::HexArgb)).arg(deviation)
                            .arg(cornerRadius).arg(shape.width()).arg(shape.height());
    QPromise<QImage> making;
    QFuture<QImage> made;
    bool mine = false;
    {
        const QMutexLocker locked(&lock);
        if (const auto found = images.constFind(key); found != images.cend()) {
            made = *found;
        } else {
            made = making.future();
            images.insert(key, made);
            mine = true;
        }
    }
    if (mine) {
        making.start();
        making.addResult(makeBlurredShape(color, deviation, cornerRadius, shape));
        making.finish();
    }
    return made.result();
}

// The side of the square shape a stretchable tile holds: wide enough that its middle pixel is
// as covered as a large shape's middle, and that the rounded corners fit.
int tileShapeSide(qreal deviation, qreal cornerRadius)
{
    return 2 * std::max(int(std::ceil(cornerRadius)), extentOf(deviation)) + 1;
}

} // namespace

SoftShadow::SoftShadow(QQuickItem *parent)
    : PaintedShape(parent)
{
}

void SoftShadow::setColor(const QColor &color)
{
    assign(m_color, color);
}

qreal SoftShadow::radius() const
{
    return AlphaBlur::radiusOf(m_deviation);
}

void SoftShadow::setRadius(qreal radius)
{
    setDeviation(AlphaBlur::deviationOf(radius));
}

void SoftShadow::setDeviation(qreal deviation)
{
    assign(m_deviation, deviation);
}

void SoftShadow::setCornerRadius(qreal cornerRadius)
{
    assign(m_cornerRadius, cornerRadius);
}

void SoftShadow::setVerticalOffset(qreal offset)
{
    assign(m_verticalOffset, offset);
}

qreal SoftShadow::extent() const
{
    return extentOf(m_deviation);
}

QImage SoftShadow::tile(const QColor &color, qreal radius, qreal cornerRadius)
{
    const qreal deviation = AlphaBlur::deviationOf(radius);
    const int side = tileShapeSide(deviation, cornerRadius);
    return blurredShape(color, deviation, cornerRadius, QSize(side, side));
}

void SoftShadow::componentComplete()
{
    PaintedShape::componentComplete();
    // The look is set by now and rarely changes: its tile is blurred on a worker while the rest
    // of the screen is built, instead of in the middle of the frame that first draws it.
    const QColor color = m_color;
    const qreal deviation = m_deviation;
    const qreal cornerRadius = m_cornerRadius;
    const int side = tileShapeSide(deviation, cornerRadius);
    QThreadPool::globalInstance()->start([=] { (void)blurredShape(color, deviation, cornerRadius, QSize(side, side)); });
}

void SoftShadow::paint(QPainter *painter)
{
    const QRectF area(0, m_verticalOffset, width(), height());
    const int e = extentOf(m_deviation);
    const int side = tileShapeSide(m_deviation, m_cornerRadius);
    if (area.width() < side + 2 * e || area.height() < side + 2 * e) {
        // A shape smaller than the tile's (a small button under a wide blur) is blurred whole.
        const QSize shape(std::max(1, int(std::lround(area.width())) - 2 * e), std::max(1, int(std::lround(area.height())) - 2 * e));
        painter->drawImage(area, blurredShape(m_color, m_deviation, m_cornerRadius, shape));
        return;
    }
    const QImage source = blurredShape(m_color, m_deviation, m_cornerRadius, QSize(side, side));
    const int corner = (source.width() - 1) / 2;
    const qreal left = area.left(), top = area.top(), right = area.right(), bottom = area.bottom();
    const int s = source.width();
    const auto part = [&](QRectF to, QRect from) { painter->drawImage(to, source, from); };
    // Four corners, four stretched edges, the stretched middle.
    part(QRectF(left, top, corner, corner), QRect(0, 0, corner, corner));
    part(QRectF(right - corner, top, corner, corner), QRect(s - corner, 0, corner, corner));
    part(QRectF(left, bottom - corner, corner, corner), QRect(0, s - corner, corner, corner));
    part(QRectF(right - corner, bottom - corner, corner, corner), QRect(s - corner, s - corner, corner, corner));
    part(QRectF(left + corner, top, area.width() - 2 * corner, corner), QRect(corner, 0, 1, corner));
    part(QRectF(left + corner, bottom - corner, area.width() - 2 * corner, corner), QRect(corner, s - corner, 1, corner));
    part(QRectF(left, top + corner, corner, area.height() - 2 * corner), QRect(0, corner, corner, 1));
    part(QRectF(right - corner, top + corner, corner, area.height() - 2 * corner), QRect(s - corner, corner, corner, 1));
    part(QRectF(left + corner, top + corner, area.width() - 2 * corner, area.height() - 2 * corner),
         QRect(corner, corner, 1, 1));
}

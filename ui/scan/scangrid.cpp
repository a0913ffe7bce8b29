/*
 * Strokes the grid as one path under a rounded clip, and repaints when the corner radius changes.
 */
#include "scangrid.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

ScanGrid::ScanGrid(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ScanGrid::setCornerRadius(qreal radius)
{
    // The comparison is relative, so against a radius of 0 only an exact 0 counts as equal.
    if (qFuzzyCompare(radius, m_cornerRadius))
        return;
    m_cornerRadius = radius;
    emit cornerRadiusChanged();
    update();
}

void ScanGrid::paint(QPainter *painter)
{
    const qreal w = width();
    const qreal h = height();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, w, h), m_cornerRadius, m_cornerRadius);
    painter->setClipPath(clip);

    QPainterPath lines;
    for (int quarter = 1; quarter <= 3; ++quarter) {
        // On an item 400 wide the verticals fall at 100, 200 and 300.
        lines.moveTo(w * quarter / 4, 0);
        lines.lineTo(w * quarter / 4, h);
        lines.moveTo(0, h * quarter / 4);
        lines.lineTo(w, h * quarter / 4);
    }
    QPen pen(QColor::fromRgbF(1, 1, 1, 0.28), 1);
    pen.setCapStyle(Qt::FlatCap);
    painter->strokePath(lines, pen);
}

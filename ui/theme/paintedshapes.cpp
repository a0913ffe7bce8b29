/*
 * Paints small shapes with QPainter: a corner mark, a gradient tile, text in a gradient and the
 * symbols drawn as outlines. Setters pass each new value to assign, and the paint methods work
 * from the stored values alone. A symbol's outline comes from IconMap, which is asked to prepare
 * it as soon as the name changes.
 */
#include "paintedshapes.h"

#include "iconmap.h"
#include "textpicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

PaintedShape::PaintedShape(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

CornerMarkShape::CornerMarkShape(QQuickItem *parent)
    : PaintedShape(parent)
{
}

void CornerMarkShape::setSide(qreal side)
{
    assign<qreal>(m_side, side);
}

void CornerMarkShape::setLineWidth(qreal lineWidth)
{
    assign<qreal>(m_lineWidth, lineWidth);
}

void CornerMarkShape::setColor(const QColor &color)
{
    assign<QColor>(m_color, color);
}

void CornerMarkShape::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const qreal w = m_lineWidth;
    // The path is inset by a full line width, so the stroke, half of it on either side, stays
    // clear of the item's top and left edges. Side 20 with width 3 runs from (3, 23) through (3,
    // 3) to (23, 3), and its ink spans 1.5 to 24.5 each way.
    QPainterPath path(QPointF(w, m_side + w));
    path.lineTo(w, w);
    path.lineTo(m_side + w, w);
    painter->drawPath(path);
}

GradientTile::GradientTile(QQuickItem *parent)
    : PaintedShape(parent)
{
}

void GradientTile::setRadius(qreal radius)
{
    assign<qreal>(m_radius, radius);
}

void GradientTile::setStart(QPointF start)
{
    assign<QPointF>(m_start, start);
}

void GradientTile::setEnd(QPointF end)
{
    assign<QPointF>(m_end, end);
}

void GradientTile::setStartColor(const QColor &color)
{
    assign<QColor>(m_startColor, color);
}

void GradientTile::setEndColor(const QColor &color)
{
    assign<QColor>(m_endColor, color);
}

void GradientTile::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // The two points are in the item's own pixels, not fractions of its size; beyond them the end
    // colours simply continue.
    QLinearGradient gradient(m_start, m_end);
    gradient.setColorAt(0, m_startColor);
    gradient.setColorAt(1, m_endColor);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRoundedRect(QRectF(0, 0, width(), height()), m_radius, m_radius);
}

GradientText::GradientText(QQuickItem *parent)
    : PaintedShape(parent)
{
}

void GradientText::setText(const QString &text)
{
    assign(m_text, text);
}

void GradientText::setFont(const QFont &font)
{
    assign(m_font, font);
}

void GradientText::setHorizontalAlignment(int alignment)
{
    assign(m_horizontalAlignment, alignment);
}

void GradientText::setVerticalAlignment(int alignment)
{
    assign(m_verticalAlignment, alignment);
}

void GradientText::setTopColor(const QColor &color)
{
    assign(m_topColor, color);
}

void GradientText::setBottomColor(const QColor &color)
{
    assign(m_bottomColor, color);
}

void GradientText::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // The gradient spans the item's height, not the text's, so where the text sits in a taller
    // item decides which shades it shows.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, m_topColor);
    gradient.setColorAt(1, m_bottomColor);
    // QPainter draws text with the pen, so the gradient goes in as the pen's brush.
    painter->setPen(QPen(QBrush(gradient), 1));
    TextPicture::draw(*painter, {m_text, m_font, m_horizontalAlignment, m_verticalAlignment, 1}, QPointF(0, 0),
                      size());
}

SymbolShape::SymbolShape(QQuickItem *parent)
    : PaintedShape(parent)
{
}

void SymbolShape::setName(const QString &name)
{
    // Asked for before the new name is stored, and only when it differs, so the worker gets a head
    // start on the next paint.
    if (name != m_name)
        IconMap::prepare(name);
    assign(m_name, name);
}

void SymbolShape::setColor(const QColor &color)
{
    assign(m_color, color);
}

void SymbolShape::paint(QPainter *painter)
{
    const QPainterPath drawing = IconMap::drawing(m_name);
    // Names that are not drawn symbols give an empty outline and paint nothing.
    if (drawing.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    // Centres the largest square that fits. The move comes before the scale so that it counts in
    // item pixels: at 48 by 30 the square has side 30, starts at x 9 and is scaled by 1.25.
    painter->translate((width() - side) / 2, (height() - side) / 2);
    painter->scale(side / 24, side / 24);
    painter->fillPath(drawing, m_color);
}

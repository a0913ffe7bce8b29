#include "textshadow.h"

#include "alphablur.h"
#include "textpicture.h"

#include <QPainter>

#include <cmath>

TextShadow::TextShadow(QQuickItem *parent)
    : PaintedShape(parent)
{
    // Any change makes a new picture, before the repaint the change asks for.
    connect(this, &PaintedShape::changed, this, [this] { m_picture = {}; });
}

void TextShadow::setText(const QString &text) { assign(m_text, text); }
void TextShadow::setFont(const QFont &font) { assign(m_font, font); }
void TextShadow::setColor(const QColor &color) { assign(m_color, color); }
void TextShadow::setDeviation(qreal deviation) { assign(m_deviation, deviation); }
void TextShadow::setVerticalOffset(qreal offset) { assign(m_verticalOffset, offset); }
void TextShadow::setLineHeight(qreal lineHeight) { assign(m_lineHeight, lineHeight); }
void TextShadow::setHorizontalAlignment(int alignment) { assign(m_horizontalAlignment, alignment); }
void TextShadow::setVerticalAlignment(int alignment) { assign(m_verticalAlignment, alignment); }

qreal TextShadow::extent() const
{
    return std::ceil(3 * m_deviation);
}

void TextShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    if (newGeometry.size() != oldGeometry.size())
        m_picture = {};
    PaintedShape::geometryChange(newGeometry, oldGeometry);
}

QImage TextShadow::picture() const
{
    const QSize size(int(std::ceil(width())), int(std::ceil(height())));
    if (!m_picture.isNull() && m_picture.size() == size)
        return m_picture;
    if (size.isEmpty())
        return {};
    const qreal e = extent();
    const qreal boxWidth = width() - 2 * e;
    const qreal boxHeight = height() - 2 * e;

    QImage coverage(size, QImage::Format_ARGB32);
    coverage.fill(Qt::transparent);
    {
        QPainter painter(&coverage);
        painter.setPen(Qt::black);
        TextPicture::draw(painter, {m_text, m_font, m_horizontalAlignment, m_verticalAlignment, m_lineHeight},
                          QPointF(e, e + m_verticalOffset), QSizeF(boxWidth, boxHeight));
    }
    m_picture = AlphaBlur::shadow(coverage, m_deviation, m_color);
    return m_picture;
}

void TextShadow::paint(QPainter *painter)
{
    painter->drawImage(QPointF(0, 0), picture());
}

#include "textshadow.h"

#include "alphablur.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

TextShadow::TextShadow(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

template<typename T>
void TextShadow::assign(T &member, const T &value)
{
    if (member == value)
        return;
    member = value;
    m_picture = {};
    emit changed();
    update();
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
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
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

    // Text's plain-text layout: a line break starts a new line; lines are not wrapped.
    QString laidOut = m_text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, m_font);
    QTextOption option(Qt::Alignment(m_horizontalAlignment & Qt::AlignHorizontal_Mask));
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(boxWidth);
        line.setPosition(QPointF(0, y));
        y += line.height() * m_lineHeight;
    }
    layout.endLayout();
    const qreal top = (m_verticalAlignment & Qt::AlignVCenter) ? (boxHeight - y) / 2 : 0;

    QImage coverage(size, QImage::Format_ARGB32);
    coverage.fill(Qt::transparent);
    {
        QPainter painter(&coverage);
        painter.setPen(Qt::black);
        layout.draw(&painter, QPointF(e, e + top + m_verticalOffset));
    }
    m_picture = AlphaBlur::shadow(coverage, m_deviation, m_color);
    return m_picture;
}

void TextShadow::paint(QPainter *painter)
{
    painter->drawImage(QPointF(0, 0), picture());
}

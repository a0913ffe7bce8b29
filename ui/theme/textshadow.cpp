#include "textshadow.h"

#include "alphablur.h"
#include "textpicture.h"

#include <QCache>
#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Pictures made, shared by every shadow of the same look: a screen made anew (each return to
// a tab builds its screen again) finds its shadows blurred already, as does a shadow whose
// properties change and come back. Bounded in bytes; paint() may run on the render thread.
constexpr qsizetype pictureCacheBytes = 16 * 1024 * 1024;

QCache<QString, QImage> &pictures()
{
    static QCache<QString, QImage> cache(pictureCacheBytes);
    return cache;
}

QMutex &picturesLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

TextShadow::TextShadow(QQuickItem *parent)
    : PaintedShape(parent)
{
    // Any change asks for the picture of the new look, before the repaint the change asks for:
    // made, or found among those made before.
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
    const QChar bar(u'|');
    const QString key = QString::number(m_deviation) + bar + QString::number(m_verticalOffset) + bar
                        + QString::number(m_lineHeight) + bar + QString::number(m_horizontalAlignment) + bar
                        + QString::number(m_verticalAlignment) + bar + QString::number(size.width()) + bar
                        + QString::number(size.height()) + bar + m_color.name(QColor::HexArgb) + bar
                        + m_font.key() + bar + m_text;
    {
        const QMutexLocker locked(&picturesLock());
        if (const QImage *made = pictures().object(key)) {
            m_picture = *made;
            return m_picture;
        }
    }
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
    const QMutexLocker locked(&picturesLock());
    pictures().insert(key, new QImage(m_picture), std::max<qsizetype>(1, m_picture.sizeInBytes()));
    return m_picture;
}

void TextShadow::paint(QPainter *painter)
{
    painter->drawImage(QPointF(0, 0), picture());
}

/*
 * Paints a fixed scatter of dots as one path; particle computes each place afresh, so painting and
 * particleRect agree without stored positions.
 */
#include "scanparticles.h"

#include <QPainter>
#include <QPainterPath>

ScanParticles::ScanParticles(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QRectF ScanParticles::particle(int i, QSizeF canvas)
{
    // Dot 4 on a 200 by 100 canvas has side 3, x 96 and y 12.
    const qreal side = (i % 3) + 2;
    const qreal x = canvas.width() * ((i * 37) % 100) / 100.0;
    const qreal y = canvas.height() * ((i * 53) % 100) / 100.0;
    return {x, y, side, side};
}

void ScanParticles::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void ScanParticles::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    fill.setAlphaF(0.75 * m_color.alphaF());
    QPainterPath dots;
    // Keeps overlapping dots solid; the default odd-even rule would leave holes where they cross.
    dots.setFillRule(Qt::WindingFill);
    for (int i = 0; i < particleCount; ++i)
        dots.addEllipse(particle(i, size()));
    painter->fillPath(dots, fill);
}

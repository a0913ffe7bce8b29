#pragma once

#include "paintedshapes.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QtQml/qqmlregistration.h>

// A horizontal line of color, clear at both ends and full at its middle, with rounded ends, and
// its glow: the line's coverage blurred by a Gaussian of radius (as the blur effects take it,
// deviation (radius + 1) / 3.33) across and then along, strengthened after each pass by spread,
// in color, with the line drawn over it. Made once on the CPU: a glow effect would compile its
// blur shader at run time and cost two render passes in every frame of a sweep. The item covers
// the glow's whole reach; place it with anchors.margins: -extent around the line.
class GlowLine : public PaintedShape
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(qreal spread READ spread WRITE setSpread NOTIFY changed)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed)
    // How far the item reaches past the line on every side.
    Q_PROPERTY(int extent READ extent NOTIFY changed)

public:
    explicit GlowLine(QQuickItem *parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    [[nodiscard]] qreal spread() const { return m_spread; }
    void setSpread(qreal spread);
    [[nodiscard]] qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal cornerRadius);
    [[nodiscard]] int extent() const;

    // The glow and the line of the given size, extent() on every side, premultiplied.
    [[nodiscard]] static QImage picture(QSize line, const QColor &color, qreal radius, qreal spread, qreal cornerRadius);

    void paint(QPainter *painter) override;

private:
    QColor m_color = Qt::white;
    qreal m_radius = 12;
    qreal m_spread = 0.5;
    qreal m_cornerRadius = 0;
};

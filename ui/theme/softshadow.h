#pragma once

// A soft shadow of a rounded rectangle drawn from one blurred tile that all shadows of the same
// look share, stretched in nine parts: a blur effect per shadow would cost every card a render
// pass and the start a shader compile. The item covers the shadow's whole spread; place it with
// anchors.margins: -extent around the shape that casts it.

#include <QColor>
#include "paintedshapes.h"

#include <QtQml/qqmlregistration.h>

class SoftShadow : public PaintedShape
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    // Blur radius as the blur effects take it (deviation (radius + 1) / 3.33).
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    // The same blur as the Gaussian's deviation, which is how the phone's shadow radius works.
    Q_PROPERTY(qreal deviation READ deviation WRITE setDeviation NOTIFY changed)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed)
    Q_PROPERTY(qreal verticalOffset READ verticalOffset WRITE setVerticalOffset NOTIFY changed)
    // How far the item reaches past the shape on every side.
    Q_PROPERTY(qreal extent READ extent NOTIFY changed)

public:
    explicit SoftShadow(QQuickItem *parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] qreal radius() const;
    void setRadius(qreal radius);
    [[nodiscard]] qreal deviation() const { return m_deviation; }
    void setDeviation(qreal deviation);
    [[nodiscard]] qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal cornerRadius);
    [[nodiscard]] qreal verticalOffset() const { return m_verticalOffset; }
    void setVerticalOffset(qreal offset);
    [[nodiscard]] qreal extent() const;

    // The blurred tile: the shape, extent() clear on every side, blurred; square, with the
    // shape's straight edges one pixel long so that they stretch.
    [[nodiscard]] static QImage tile(const QColor &color, qreal radius, qreal cornerRadius);

    void paint(QPainter *painter) override;

protected:
    void componentComplete() override;

private:
    QColor m_color = QColor(0, 0, 0, 64);
    qreal m_deviation = 3.3;
    qreal m_cornerRadius = 0;
    qreal m_verticalOffset = 0;
};

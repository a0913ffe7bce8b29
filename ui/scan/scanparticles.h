#pragma once

// The scanning card's still gold particles: 26 dots of 2 to 4 points whose places depend only
// on their index and the item's size.

#include <QColor>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class ScanParticles : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    static constexpr int particleCount = 26;

    explicit ScanParticles(QQuickItem *parent = nullptr);

    [[nodiscard]] static int count() { return particleCount; }
    // The bounding square of dot i on a canvas of the given size.
    [[nodiscard]] static QRectF particle(int i, QSizeF canvas);
    // The same on this item.
    Q_INVOKABLE QRectF particleRect(int i) const { return particle(i, size()); }

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void colorChanged();

private:
    QColor m_color;
};

#pragma once

// The scanning card's grid: three vertical and three horizontal hairlines at the quarters of
// the item, white at 28 %, clipped to the card's rounded corners.

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class ScanGrid : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // The rounded rectangle the lines are cut to.
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)

public:
    explicit ScanGrid(QQuickItem *parent = nullptr);

    [[nodiscard]] qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    void paint(QPainter *painter) override;

signals:
    void cornerRadiusChanged();

private:
    qreal m_cornerRadius = 0;
};

#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Rounds the corners of the layer it is drawn in: laid over everything else of an item whose
// layer is enabled, and filling it, it clears that layer outside a rounded rectangle of radius,
// along the arcs with the soft one-pixel edge of an antialiased Rectangle. A mask effect would
// give the layer a render pass and a shader program of its own; this is a few triangles drawn
// with the scene graph's own vertex-colour program, blended so that they take away what lies
// under them instead of covering it. Outside a layer it would clear the window itself.
class CornerCut : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit CornerCut(QQuickItem *parent = nullptr);

    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

signals:
    void radiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    qreal m_radius = 0;
};

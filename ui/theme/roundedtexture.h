#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QSGTextureProvider>
#include <QtQml/qqmlregistration.h>

// Shows another item's texture (a ShaderEffectSource's), stretched over this item and cut to a
// rounded rectangle by its geometry: the frosted material's blurred copy, drawn with Qt Quick's
// own texture material, where a mask effect would cost a render pass and a shader of its own.
// The cut edge is not antialiased; the material's tint, drawn over it, is.
class RoundedTexture : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit RoundedTexture(QQuickItem *parent = nullptr);

    [[nodiscard]] QQuickItem *source() const { return m_source; }
    void setSource(QQuickItem *source);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

signals:
    void sourceChanged();
    void radiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QPointer<QQuickItem> m_source;
    qreal m_radius = 0;
    // The source's texture provider, known on the render thread, and the watch on its texture.
    QPointer<QSGTextureProvider> m_provider;
    QMetaObject::Connection m_textureChanged;
};

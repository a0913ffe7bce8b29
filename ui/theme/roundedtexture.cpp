/*
 * Draws the texture of a source item, cut to a rounded rectangle, as one scene graph node made of
 * triangles. Property and size changes only ask for an update; updatePaintNode() then fetches the
 * provider's current texture, creates or reuses the node and refills its geometry. The provider's
 * change signal leads back to the same path, so a replaced texture is picked up. Before a frame is
 * drawn, the node gives a dynamic texture the chance to bring its content up to date.
 */
#include "roundedtexture.h"

#include <QSGGeometryNode>
#include <QSGDynamicTexture>
#include <QSGTexture>
#include <QSGTextureMaterial>
#include <QSGTextureProvider>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A node over another item's texture. A ShaderEffectSource that is not itself shown renders
// its texture only when a user asks for it before the frame is drawn.
class TextureNode : public QSGGeometryNode
{
public:
    // The renderer calls preprocess() only on nodes that carry this flag.
    TextureNode() { setFlag(QSGNode::UsePreprocess); }

    void preprocess() override
    {
        auto *material = static_cast<QSGTextureMaterial *>(this->material());
        if (auto *dynamic = qobject_cast<QSGDynamicTexture *>(material ? material->texture() : nullptr))
            dynamic->updateTexture();
    }
};

// Points along each corner's quarter circle.
constexpr int cornerSteps = 8;

// The rounded rectangle as triangles around its centre, with texture coordinates that stretch
// the texture's sub-rectangle over the whole item.
void fillGeometry(QSGGeometry *geometry, const QRectF &box, qreal radius, const QRectF &texture)
{
    // No corner may exceed half the shorter side: on a 100 x 40 box a radius of 30 becomes 20, and
    // a negative one 0.
    const qreal r = std::clamp(radius, qreal(0), std::min(box.width(), box.height()) / 2);
    QList<QPointF> outline;
    const QPointF centres[4] = {
        {box.right() - r, box.bottom() - r}, {box.left() + r, box.bottom() - r},
        {box.left() + r, box.top() + r}, {box.right() - r, box.top() + r}};
    for (int corner = 0; corner < 4; ++corner)
        for (int step = 0; step <= cornerSteps; ++step) {
            // Y points down, so the angles run clockwise from the right, in the order of centres:
            // corner 1, step 4 gives 135 degrees, down and left from the bottom-left centre.
            const qreal angle = (corner + qreal(step) / cornerSteps) * std::numbers::pi / 2;
            outline.append(centres[corner] + QPointF(r * std::cos(angle), r * std::sin(angle)));
        }
    // Four corners of nine points make 36 triangles, hence 108 vertices.
    geometry->allocate(int(outline.size()) * 3);
    auto *vertices = geometry->vertexDataAsTexturedPoint2D();
    const auto place = [&](QSGGeometry::TexturedPoint2D &vertex, QPointF at) {
        const qreal u = box.width() > 0 ? (at.x() - box.left()) / box.width() : 0;
        const qreal v = box.height() > 0 ? (at.y() - box.top()) / box.height() : 0;
        vertex.set(float(at.x()), float(at.y()), float(texture.left() + u * texture.width()),
                   float(texture.top() + v * texture.height()));
    };
    // Each triangle joins the centre to two neighbouring outline points; the modulo closes the
    // ring from the last point to the first.
    for (qsizetype i = 0; i < outline.size(); ++i) {
        place(vertices[3 * i], box.center());
        place(vertices[3 * i + 1], outline[i]);
        place(vertices[3 * i + 2], outline[(i + 1) % outline.size()]);
    }
}

} // namespace

RoundedTexture::RoundedTexture(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void RoundedTexture::setSource(QQuickItem *source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    update();
}

void RoundedTexture::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void RoundedTexture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update();
}

QSGNode *RoundedTexture::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QSGTextureProvider *provider = m_source && m_source->isTextureProvider() ? m_source->textureProvider() : nullptr;
    // A live source makes a new texture whenever what it shows changes, and may have none yet.
    if (provider != m_provider) {
        disconnect(m_textureChanged);
        m_provider = provider;
        // Queued, so that update() runs on the item's own thread whichever thread emits the
        // signal.
        if (provider)
            m_textureChanged = connect(provider, &QSGTextureProvider::textureChanged, this, &QQuickItem::update,
                                       Qt::QueuedConnection);
    }
    QSGTexture *texture = provider ? provider->texture() : nullptr;
    // Returning null after deleting the node leaves the item drawing nothing; a later update
    // builds a new node.
    if (!texture || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }

    auto *node = static_cast<TextureNode *>(old);
    if (!node) {
        node = new TextureNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        // With both ownership flags, deleting the node also frees its geometry and material.
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGTextureMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    auto *material = static_cast<QSGTextureMaterial *>(node->material());
    material->setTexture(texture);
    material->setFiltering(QSGTexture::Linear);
    fillGeometry(node->geometry(), boundingRect(), m_radius, texture->normalizedTextureSubRect());
    // The geometry and material were changed in place, which the renderer notices only through
    // these flags.
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
}

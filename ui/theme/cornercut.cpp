#include "cornercut.h"

#include <QMatrix4x4>
#include <QSGGeometryNode>
#include <QSGMaterial>
#include <QSGMaterialShader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// The scene graph's own per-vertex colour program, as its Rectangles and gradients use it: the
// driver has it compiled already, and only the blending differs.
const QString vertexColourVertex = QStringLiteral(":/qt-project.org/scenegraph/shaders_ng/vertexcolor.vert.qsb");
const QString vertexColourFragment = QStringLiteral(":/qt-project.org/scenegraph/shaders_ng/vertexcolor.frag.qsb");

class CutShader : public QSGMaterialShader
{
public:
    CutShader()
    {
        setFlag(UpdatesGraphicsPipelineState);
        setShaderFileName(VertexStage, vertexColourVertex);
        setShaderFileName(FragmentStage, vertexColourFragment);
    }

    bool updateUniformData(RenderState &state, QSGMaterial *, QSGMaterial *) override
    {
        // The program's uniforms: the matrix, then the opacity.
        QByteArray *buffer = state.uniformData();
        bool changed = false;
        if (state.isMatrixDirty()) {
            const QMatrix4x4 matrix = state.combinedMatrix();
            std::memcpy(buffer->data(), matrix.constData(), 64);
            changed = true;
        }
        if (state.isOpacityDirty()) {
            const float opacity = state.opacity();
            std::memcpy(buffer->data() + 64, &opacity, sizeof(opacity));
            changed = true;
        }
        return changed;
    }

    bool updateGraphicsPipelineState(RenderState &, GraphicsPipelineState *state, QSGMaterial *, QSGMaterial *) override
    {
        // What lies under keeps (1 - alpha) of itself, colour and alpha alike: alpha 1 clears it.
        state->blendEnable = true;
        state->srcColor = GraphicsPipelineState::Zero;
        state->dstColor = GraphicsPipelineState::OneMinusSrcAlpha;
        return true;
    }
};

class CutMaterial : public QSGMaterial
{
public:
    CutMaterial() { setFlag(Blending); }

    [[nodiscard]] QSGMaterialType *type() const override
    {
        static QSGMaterialType type;
        return &type;
    }
    [[nodiscard]] QSGMaterialShader *createShader(QSGRendererInterface::RenderMode) const override
    {
        return new CutShader;
    }
    [[nodiscard]] int compare(const QSGMaterial *) const override { return 0; }
};

// Segments per quarter circle, as many as a Rectangle of that radius draws its corners with.
int segmentsFor(qreal radius)
{
    return std::clamp(int(std::ceil(radius * std::numbers::pi / 6)), 3, 18);
}

// One corner: around the centre, from angle `from` over a quarter turn, a band one pixel wide
// across the arc going from nothing taken (inside) to all taken (outside), then a fan from the
// band's outer edge to `far`, a point beyond the item's corner.
void addCorner(QList<QSGGeometry::ColoredPoint2D> &vertices, QPointF centre, qreal radius, qreal from, QPointF far)
{
    const int segments = segmentsFor(radius);
    const auto at = [&](int step, qreal r) {
        const qreal angle = from + step * (std::numbers::pi / 2) / segments;
        return centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    };
    const auto vertex = [&](QPointF p, uchar alpha) {
        QSGGeometry::ColoredPoint2D v;
        v.set(float(p.x()), float(p.y()), 0, 0, 0, alpha);
        vertices.append(v);
    };
    for (int step = 0; step < segments; ++step) {
        const QPointF innerA = at(step, radius - 0.5), innerB = at(step + 1, radius - 0.5);
        const QPointF outerA = at(step, radius + 0.5), outerB = at(step + 1, radius + 0.5);
        vertex(innerA, 0), vertex(outerA, 255), vertex(innerB, 0);
        vertex(innerB, 0), vertex(outerA, 255), vertex(outerB, 255);
        vertex(outerA, 255), vertex(far, 255), vertex(outerB, 255);
    }
}

} // namespace

CornerCut::CornerCut(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void CornerCut::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void CornerCut::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update();
}

QSGNode *CornerCut::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const qreal w = width(), h = height();
    const qreal r = std::min(m_radius, std::min(h, w) / 2);
    if (r <= 0 || w <= 0 || h <= 0) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node) {
        node = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new CutMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    QList<QSGGeometry::ColoredPoint2D> vertices;
    constexpr qreal quarter = std::numbers::pi / 2;
    addCorner(vertices, {r, r}, r, 2 * quarter, {-1, -1});
    addCorner(vertices, {w - r, r}, r, 3 * quarter, {w + 1, -1});
    addCorner(vertices, {w - r, h - r}, r, 0, {w + 1, h + 1});
    addCorner(vertices, {r, h - r}, r, quarter, {-1, h + 1});
    QSGGeometry *geometry = node->geometry();
    geometry->allocate(int(vertices.size()));
    std::copy(vertices.cbegin(), vertices.cend(), geometry->vertexDataAsColoredPoint2D());
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

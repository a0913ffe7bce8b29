/*
 * Draws a gradient line into an image, blurs its alpha along the rows and then down the columns,
 * tints the result and lays the sharp line back on top. The padding around the line and the half
 * width of the kernel come from the same whole-pixel reach, so the blur ends where the image does.
 * Painting works backwards from the item's size, taking that reach off every side to find the
 * line.
 */
#include "glowline.h"

#include "alphablur.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Whole pixels only: a radius of 12.7 reaches 12, and a negative one reaches 0, which leaves a
// kernel of a single weight.
int reachOf(qreal radius)
{
    return std::max(0, int(radius));
}

// The weights of a Gaussian sampled at whole pixels from -reach to reach, summing to 1.
std::vector<float> kernel(qreal radius)
{
    const int reach = reachOf(radius);
    // The floor keeps the exponent below from being zero divided by zero at radius -1, where the
    // deviation is 0.
    const qreal deviation = std::max(qreal(0.00001), AlphaBlur::deviationOf(radius));
    std::vector<float> weights(size_t(2 * reach + 1));
    double sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        const double w = std::exp(-double(i * i) / (2 * deviation * deviation));
        weights[size_t(i + reach)] = float(w);
        sum += w;
    }
    // Radius 2 has deviation 0.9: the raw weights 0.085, 0.539, 1, 0.539, 0.085 sum to 2.248 and
    // become 0.038, 0.240, 0.445, 0.240, 0.038.
    for (float &w : weights)
        w = float(w / sum);
    return weights;
}

// One pass of the kernel along count values stride apart; outside is clear.
void blurLine(float *line, int count, int stride, const std::vector<float> &weights, std::vector<float> &scratch)
{
    const int reach = int(weights.size() / 2);
    // The sums read this copy, because line is overwritten while later values still need their old
    // neighbours.
    scratch.assign(size_t(count), 0.f);
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = line[size_t(i) * size_t(stride)];
    for (int i = 0; i < count; ++i) {
        float sum = 0;
        // The bounds keep i + k inside the line: with reach 2, the first value sums only k from 0
        // to 2.
        for (int k = std::max(-reach, -i); k <= std::min(reach, count - 1 - i); ++k)
            sum += scratch[size_t(i + k)] * weights[size_t(k + reach)];
        line[size_t(i) * size_t(stride)] = sum;
    }
}

} // namespace

GlowLine::GlowLine(QQuickItem *parent)
    : PaintedShape(parent)
{
}

void GlowLine::setColor(const QColor &color)
{
    assign(m_color, color);
}

void GlowLine::setRadius(qreal radius)
{
    assign(m_radius, radius);
}

void GlowLine::setSpread(qreal spread)
{
    assign(m_spread, spread);
}

void GlowLine::setCornerRadius(qreal cornerRadius)
{
    assign(m_cornerRadius, cornerRadius);
}

int GlowLine::extent() const
{
    return reachOf(m_radius);
}

QImage GlowLine::picture(QSize line, const QColor &color, qreal radius, qreal spread, qreal cornerRadius)
{
    const int e = reachOf(radius);
    const QSize size = line + QSize(2 * e, 2 * e);
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor clear = color;
        clear.setAlphaF(0);
        QLinearGradient fill(e, 0, e + line.width(), 0);
        fill.setColorAt(0, clear);
        fill.setColorAt(0.5, color);
        fill.setColorAt(1, clear);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(e, e), line), cornerRadius, cornerRadius);
        painter.fillPath(path, fill);
    }
    const int w = size.width();
    const int h = size.height();
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y * w + x)] = float(qAlpha(in[x])) / 255.f;
    }
    // Spread lifts the blurred edge: after each pass, coverage reaches full at `thickness`
    // instead of at 1. The pass between is kept in eight bits, as a texture would hold it.
    const float thickness = std::max(float(std::clamp(1 - spread * 0.98, 0.0, 0.98)), 1e-6f);
    // Spread 0.5 gives thickness 0.51, so coverage 0.255 becomes 0.5 and anything from 0.51 up
    // becomes 1.
    const auto lift = [thickness](float &value, bool eightBits) {
        value = std::clamp(value / thickness, 0.f, 1.f);
        if (eightBits)
            value = std::round(value * 255.f) / 255.f;
    };
    const std::vector<float> weights = kernel(radius);
    std::vector<float> scratch;
    for (int y = 0; y < h; ++y)
        blurLine(alpha.data() + size_t(y * w), w, 1, weights, scratch);
    for (float &value : alpha)
        lift(value, true);
    // A column's neighbours lie w values apart, hence the stride. Two passes take 50 products a
    // pixel at radius 12, where a square kernel would take 625.
    for (int x = 0; x < w; ++x)
        blurLine(alpha.data() + x, h, w, weights, scratch);
    for (float &value : alpha)
        lift(value, false);
    QImage glow(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *out = reinterpret_cast<QRgb *>(glow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = int(std::lround(alpha[size_t(y * w + x)] * color.alphaF() * 255));
            out[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
        }
    }
    QPainter painter(&glow);
    painter.drawImage(0, 0, drawn);
    return glow;
}

void GlowLine::paint(QPainter *painter)
{
    const int e = extent();
    // At radius 12, an item of 124 by 26 holds a line of 100 by 2; one no larger than twice the
    // extent either way paints nothing.
    const QSize line(std::max(0, int(std::lround(width())) - 2 * e), std::max(0, int(std::lround(height())) - 2 * e));
    if (line.isEmpty())
        return;
    painter->drawImage(QRectF(0, 0, width(), height()), picture(line, m_color, m_radius, m_spread, m_cornerRadius));
}

#include "softshadow.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr qreal radiusPerDeviation = 3.3333;

qreal deviationOf(qreal radius)
{
    return (radius + 1) / radiusPerDeviation;
}

int extentOf(qreal deviation)
{
    return int(std::ceil(3 * deviation));
}

// Widths of three box blurs whose sum of passes matches a Gaussian of deviation sigma: three
// boxes come within a few per cent of the true curve, at a cost that does not grow with sigma.
std::array<int, 3> boxWidths(qreal sigma)
{
    constexpr int n = 3;
    int lower = int(std::floor(std::sqrt(12 * sigma * sigma / n + 1)));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const int lowerCount = int(std::lround((12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4)));
    std::array<int, 3> widths {};
    for (int i = 0; i < n; ++i)
        widths[size_t(i)] = i < lowerCount ? lower : upper;
    return widths;
}

// One box blur along a line of count values, stride apart; outside the line is clear.
void boxLine(float *line, int count, int stride, int reach, std::vector<float> &scratch)
{
    scratch.assign(size_t(count), 0.f);
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = line[size_t(i) * size_t(stride)];
    const float scale = 1.f / float(2 * reach + 1);
    float sum = 0;
    for (int i = 0; i < std::min(reach, count); ++i)
        sum += scratch[size_t(i)];
    for (int i = 0; i < count; ++i) {
        if (i + reach < count)
            sum += scratch[size_t(i + reach)];
        if (i - reach - 1 >= 0)
            sum -= scratch[size_t(i - reach - 1)];
        line[size_t(i) * size_t(stride)] = sum * scale;
    }
}

// A Gaussian blur of the alpha channel, as three box blurs each way. Tiles are made while the
// scene is synchronised, some before the first frame, so this must stay cheap.
void blurAlpha(QImage &image, qreal sigma)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[size_t(y * w + x)] = float(qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]));
    std::vector<float> scratch;
    for (const int width : boxWidths(sigma)) {
        const int reach = (width - 1) / 2;
        for (int y = 0; y < h; ++y)
            boxLine(alpha.data() + size_t(y * w), w, 1, reach, scratch);
        for (int x = 0; x < w; ++x)
            boxLine(alpha.data() + x, h, w, reach, scratch);
    }
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, std::clamp(int(std::lround(alpha[size_t(y * w + x)])), 0, 255));
    }
}

// The shape of the given size blurred, with extentOf(deviation) clear on every side, tinted.
// Kept per look and size: few looks, many cards. Made while the scene is synchronised, which
// happens on one thread at a time.
QImage blurredShape(const QColor &color, qreal deviation, qreal cornerRadius, QSize shape)
{
    static QHash<QString, QImage> images;
    const QString key = QStringLiteral("%1/%2/%3/%4x%5").arg(color.name(QColor::HexArgb)).arg(deviation)
                            .arg(cornerRadius).arg(shape.width()).arg(shape.height());
    if (const auto found = images.constFind(key); found != images.cend())
        return *found;
    const int e = extentOf(deviation);
    const QSize size = shape + QSize(2 * e, 2 * e);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(e, e), shape), cornerRadius, cornerRadius);
        painter.fillPath(path, Qt::black);
    }
    blurAlpha(image, deviation);
    // Tint: the colour's own alpha scales the blurred coverage.
    QImage tinted(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(tinted.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double a = qAlpha(in[x]) / 255.0 * color.alphaF();
            out[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), int(std::lround(a * 255))));
        }
    }
    images.insert(key, tinted);
    return tinted;
}

// The side of the square shape a stretchable tile holds: wide enough that its middle pixel is
// as covered as a large shape's middle, and that the rounded corners fit.
int tileShapeSide(qreal deviation, qreal cornerRadius)
{
    return 2 * std::max(int(std::ceil(cornerRadius)), extentOf(deviation)) + 1;
}

} // namespace

SoftShadow::SoftShadow(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void SoftShadow::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit changed();
    update();
}

qreal SoftShadow::radius() const
{
    return m_deviation * radiusPerDeviation - 1;
}

void SoftShadow::setRadius(qreal radius)
{
    setDeviation(deviationOf(radius));
}

void SoftShadow::setDeviation(qreal deviation)
{
    if (qFuzzyCompare(deviation, m_deviation))
        return;
    m_deviation = deviation;
    emit changed();
    update();
}

void SoftShadow::setCornerRadius(qreal cornerRadius)
{
    if (qFuzzyCompare(cornerRadius, m_cornerRadius))
        return;
    m_cornerRadius = cornerRadius;
    emit changed();
    update();
}

void SoftShadow::setVerticalOffset(qreal offset)
{
    if (qFuzzyCompare(offset, m_verticalOffset))
        return;
    m_verticalOffset = offset;
    emit changed();
    update();
}

qreal SoftShadow::extent() const
{
    return extentOf(m_deviation);
}

QImage SoftShadow::tile(const QColor &color, qreal radius, qreal cornerRadius)
{
    const qreal deviation = deviationOf(radius);
    const int side = tileShapeSide(deviation, cornerRadius);
    return blurredShape(color, deviation, cornerRadius, QSize(side, side));
}

void SoftShadow::paint(QPainter *painter)
{
    const QRectF area(0, m_verticalOffset, width(), height());
    const int e = extentOf(m_deviation);
    const int side = tileShapeSide(m_deviation, m_cornerRadius);
    if (area.width() < side + 2 * e || area.height() < side + 2 * e) {
        // A shape smaller than the tile's (a small button under a wide blur) is blurred whole.
        const QSize shape(std::max(1, int(std::lround(area.width())) - 2 * e), std::max(1, int(std::lround(area.height())) - 2 * e));
        painter->drawImage(area, blurredShape(m_color, m_deviation, m_cornerRadius, shape));
        return;
    }
    const QImage source = blurredShape(m_color, m_deviation, m_cornerRadius, QSize(side, side));
    const int corner = (source.width() - 1) / 2;
    const qreal left = area.left(), top = area.top(), right = area.right(), bottom = area.bottom();
    const int s = source.width();
    const auto part = [&](QRectF to, QRect from) { painter->drawImage(to, source, from); };
    // Four corners, four stretched edges, the stretched middle.
    part(QRectF(left, top, corner, corner), QRect(0, 0, corner, corner));
    part(QRectF(right - corner, top, corner, corner), QRect(s - corner, 0, corner, corner));
    part(QRectF(left, bottom - corner, corner, corner), QRect(0, s - corner, corner, corner));
    part(QRectF(right - corner, bottom - corner, corner, corner), QRect(s - corner, s - corner, corner, corner));
    part(QRectF(left + corner, top, area.width() - 2 * corner, corner), QRect(corner, 0, 1, corner));
    part(QRectF(left + corner, bottom - corner, area.width() - 2 * corner, corner), QRect(corner, s - corner, 1, corner));
    part(QRectF(left, top + corner, corner, area.height() - 2 * corner), QRect(0, corner, corner, 1));
    part(QRectF(right - corner, top + corner, corner, area.height() - 2 * corner), QRect(s - corner, corner, corner, 1));
    part(QRectF(left + corner, top + corner, area.width() - 2 * corner, area.height() - 2 * corner),
         QRect(corner, corner, 1, 1));
}

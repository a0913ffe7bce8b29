#include "softshadow.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

namespace {

qreal deviation(qreal radius)
{
    return (radius + 1) / 3.3333;
}

int extentOf(qreal radius)
{
    return int(std::ceil(3 * deviation(radius)));
}

// One horizontal and one vertical pass of a Gaussian over the alpha channel.
void blurAlpha(QImage &image, qreal sigma)
{
    const int reach = int(std::ceil(3 * sigma));
    std::vector<double> kernel(size_t(2 * reach + 1));
    double sum = 0;
    for (int i = -reach; i <= reach; ++i)
        sum += kernel[size_t(i + reach)] = std::exp(-(i * i) / (2 * sigma * sigma));
    for (double &k : kernel)
        k /= sum;
    const int w = image.width();
    const int h = image.height();
    std::vector<double> alpha(size_t(w * h)), pass(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[size_t(y * w + x)] = qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -reach; i <= reach; ++i)
                v += kernel[size_t(i + reach)] * alpha[size_t(y * w + std::clamp(x + i, 0, w - 1))];
            pass[size_t(y * w + x)] = v;
        }
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -reach; i <= reach; ++i)
                v += kernel[size_t(i + reach)] * pass[size_t(std::clamp(y + i, 0, h - 1) * w + x)];
            line[x] = qRgba(0, 0, 0, std::clamp(int(std::lround(v)), 0, 255));
        }
    }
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

void SoftShadow::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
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
    return extentOf(m_radius);
}

QImage SoftShadow::tile(const QColor &color, qreal radius, qreal cornerRadius)
{
    // Shadows are made and painted on the GUI thread; few looks, many cards.
    static QHash<QString, QImage> tiles;
    const QString key = QStringLiteral("%1/%2/%3").arg(color.name(QColor::HexArgb)).arg(radius).arg(cornerRadius);
    if (const auto found = tiles.constFind(key); found != tiles.cend())
        return *found;
    const int e = extentOf(radius);
    const int c = int(std::ceil(cornerRadius));
    const int side = 2 * (e + c) + 1;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(e, e, side - 2 * e, side - 2 * e), cornerRadius, cornerRadius);
        painter.fillPath(shape, Qt::black);
    }
    blurAlpha(image, deviation(radius));
    // Tint: the colour's own alpha scales the blurred coverage.
    QImage tinted(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(tinted.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const double a = qAlpha(in[x]) / 255.0 * color.alphaF();
            out[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), int(std::lround(a * 255))));
        }
    }
    tiles.insert(key, tinted);
    return tinted;
}

void SoftShadow::paint(QPainter *painter)
{
    const QImage source = tile(m_color, m_radius, m_cornerRadius);
    const int corner = (source.width() - 1) / 2;
    const QRectF area(0, m_verticalOffset, width(), height());
    if (area.width() < 2 * corner || area.height() < 2 * corner)
        return;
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

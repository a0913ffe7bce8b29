#include "alphablur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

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

} // namespace

void AlphaBlur::blur(QImage &image, qreal sigma)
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

QImage AlphaBlur::shadow(QImage coverage, qreal sigma, const QColor &color)
{
    coverage.convertTo(QImage::Format_ARGB32);
    blur(coverage, sigma);
    QImage tinted(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < coverage.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(coverage.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(tinted.scanLine(y));
        for (int x = 0; x < coverage.width(); ++x) {
            const double a = qAlpha(in[x]) / 255.0 * color.alphaF();
            out[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), int(std::lround(a * 255))));
        }
    }
    return tinted;
}

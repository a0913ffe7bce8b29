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

// One box blur along each of Rows rows of width values, width apart; outside a row is clear.
// The rows go side by side, each with a running sum of its own: a row's sum depends on its last
// step, so one row alone would wait on every addition.
template<int Rows>
void boxRowBlock(float *block, int width, int reach, float scale, std::vector<float> &scratch)
{
    scratch.assign(block, block + size_t(Rows) * size_t(width));
    const auto at = [&](int row, int x) { return scratch[size_t(row) * size_t(width) + size_t(x)]; };
    std::array<float, Rows> sums {};
    for (int x = 0; x < std::min(reach, width); ++x) {
        for (int r = 0; r < Rows; ++r)
            sums[size_t(r)] += at(r, x);
    }
    for (int x = 0; x < width; ++x) {
        if (x + reach < width) {
            for (int r = 0; r < Rows; ++r)
                sums[size_t(r)] += at(r, x + reach);
        }
        if (x - reach - 1 >= 0) {
            for (int r = 0; r < Rows; ++r)
                sums[size_t(r)] -= at(r, x - reach - 1);
        }
        for (int r = 0; r < Rows; ++r)
            block[size_t(r) * size_t(width) + size_t(x)] = sums[size_t(r)] * scale;
    }
}

// One box blur along every row of a width x height plane, eight rows at a time.
void boxRows(float *plane, int width, int height, int reach, std::vector<float> &scratch)
{
    const float scale = 1.f / float(2 * reach + 1);
    int top = 0;
    for (; top + 8 <= height; top += 8)
        boxRowBlock<8>(plane + size_t(top) * size_t(width), width, reach, scale, scratch);
    for (; top < height; ++top)
        boxRowBlock<1>(plane + size_t(top) * size_t(width), width, reach, scale, scratch);
}

// The same box blur down every column of a width x height plane at once, a row at a time, so
// that memory is read in order: each column's sum sees the same values in the same order as a
// column blurred alone would.
void boxColumns(float *plane, int width, int height, int reach, std::vector<float> &scratch, std::vector<float> &sums)
{
    scratch.assign(plane, plane + size_t(width) * size_t(height));
    sums.assign(size_t(width), 0.f);
    const float scale = 1.f / float(2 * reach + 1);
    const auto row = [&](int y) { return scratch.data() + size_t(y) * size_t(width); };
    for (int y = 0; y < std::min(reach, height); ++y) {
        const float *in = row(y);
        for (int x = 0; x < width; ++x)
            sums[size_t(x)] += in[x];
    }
    for (int y = 0; y < height; ++y) {
        if (y + reach < height) {
            const float *in = row(y + reach);
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] += in[x];
        }
        if (y - reach - 1 >= 0) {
            const float *out = row(y - reach - 1);
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] -= out[x];
        }
        float *line = plane + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            line[x] = sums[size_t(x)] * scale;
    }
}

// A blurred value as an alpha level, rounded half away from zero as lround does: once clamped
// the value is not negative, and adding a half in double precision is exact for a float.
int level(float value)
{
    return int(double(std::clamp(value, 0.f, 255.f)) + 0.5);
}

} // namespace

void AlphaBlur::blur(QImage &image, qreal sigma)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        float *out = alpha.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            out[x] = float(qAlpha(line[x]));
    }
    std::vector<float> scratch;
    std::vector<float> sums;
    for (const int width : boxWidths(sigma)) {
        const int reach = (width - 1) / 2;
        boxRows(alpha.data(), w, h, reach, scratch);
        boxColumns(alpha.data(), w, h, reach, scratch, sums);
    }
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const float *in = alpha.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, level(in[x]));
    }
}

QImage AlphaBlur::shadow(QImage coverage, qreal sigma, const QColor &color)
{
    coverage.convertTo(QImage::Format_ARGB32);
    blur(coverage, sigma);
    // Every alpha level's tinted pixel, made once: a picture holds at most 256 kinds.
    std::array<QRgb, 256> tints {};
    for (int level = 0; level < 256; ++level) {
        const double a = level / 255.0 * color.alphaF();
        tints[size_t(level)] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), int(std::lround(a * 255))));
    }
    QImage tinted(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < coverage.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(coverage.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(tinted.scanLine(y));
        for (int x = 0; x < coverage.width(); ++x)
            out[x] = tints[size_t(qAlpha(in[x]))];
    }
    return tinted;
}

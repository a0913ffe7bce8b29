#pragma once

#include <QColor>
#include <QImage>

// The Gaussian blur that soft shadows are drawn from, made on the CPU: a blur effect would cost
// a render pass and, before the first frame, a shader compile. Three box blurs each way come
// within a few per cent of the true curve, at a cost that does not grow with the deviation.
namespace AlphaBlur {

// The blur effects take a radius where the Gaussian takes a deviation: deviation is
// (radius + 1) / radiusPerDeviation.
constexpr qreal radiusPerDeviation = 3.3333;

[[nodiscard]] constexpr qreal deviationOf(qreal radius)
{
    return (radius + 1) / radiusPerDeviation;
}

[[nodiscard]] constexpr qreal radiusOf(qreal deviation)
{
    return deviation * radiusPerDeviation - 1;
}

// Blurs the alpha channel of an ARGB32 image with the given deviation, in place; colour
// channels come out black. Outside the image counts as clear.
void blur(QImage &image, qreal sigma);

// The shadow of a shape: coverage holds the shape in any opaque colour on clear, with room
// for the blur around it; the result is blurred and tinted with color, whose own alpha scales
// it, premultiplied.
[[nodiscard]] QImage shadow(QImage coverage, qreal sigma, const QColor &color);

}

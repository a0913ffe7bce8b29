/*
 * Sorts each pixel of a photo into a colour tone and returns the tones as shares of the plant's
 * area. toneOf() works on one pixel; measure() counts its results, leaves the background out and
 * divides.
 */
#include "colourstats.h"

#include <QColor>
#include <QImage>

namespace {

enum class Tone { green, yellow, orange, brown, black, background };

Tone toneOf(QRgb rgb)
{
    float hue = 0, saturation = 0, value = 0;
    QColor::fromRgb(rgb).getHsvF(&hue, &saturation, &value);
    if (value < 0.16f)
        return Tone::black;
    // getHsvF() gives a hue of -1 for pixels without colour.
    if (saturation < 0.2f || hue < 0)
        return Tone::background; // white, grey: paper, sky, soil in shade
    const float degrees = hue * 360.f;
    if (degrees >= 70 && degrees <= 170)
        return Tone::green;
    if (degrees >= 45 && degrees < 70)
        return Tone::yellow;
    if (degrees >= 15 && degrees < 45)
        return saturation > 0.55f && value > 0.6f ? Tone::orange : Tone::brown;
    if ((degrees < 15 || degrees >= 330) && value < 0.6f)
        return Tone::brown; // reddish and purplish brown of rotting tissue
    return Tone::background;
}

} // namespace

ColourStats ColourStats::measure(const QImage &image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    // Indexed by Tone, so the size must match its number of enumerators.
    qint64 counts[6] = {};
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            ++counts[int(toneOf(line[x]))];
    }
    const qint64 all = qint64(pixels.width()) * pixels.height();
    const qint64 plant = all - counts[int(Tone::background)];
    ColourStats stats;
    // Avoids dividing by zero for an empty image or one that is all background; the shares stay 0.
    if (plant == 0)
        return stats;
    // With 100 pixels, 40 of them background and 30 green, green is 30 / 60 = 0.5 and plantShare
    // is 0.6.
    const auto share = [plant](qint64 n) { return double(n) / double(plant); };
    stats.green = share(counts[int(Tone::green)]);
    stats.yellow = share(counts[int(Tone::yellow)]);
    stats.orange = share(counts[int(Tone::orange)]);
    stats.brown = share(counts[int(Tone::brown)]);
    stats.black = share(counts[int(Tone::black)]);
    stats.plantShare = double(plant) / double(all);
    return stats;
}

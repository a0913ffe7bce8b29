#pragma once

class QImage;

// How much of a plant photo is healthy green and how much is yellowed, rusty orange, brown or
// blackened, as shares of the pixels that belong to the plant (background left out).
struct ColourStats
{
    double green = 0;
    double yellow = 0;
    double orange = 0;
    double brown = 0;
    double black = 0;
    // Share of all pixels that belong to the plant.
    double plantShare = 0;

    [[nodiscard]] static ColourStats measure(const QImage &image);
    // Share of the plant's pixels that show damage: yellow, orange, brown and black.
    [[nodiscard]] double damage() const { return yellow + orange + brown + black; }
};

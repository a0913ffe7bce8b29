#include "theme.h"

namespace {
// Function-local statics: built on first read, then shared for the life of the process.
QColor opaque(float red, float green, float blue)
{
    return QColor::fromRgbF(red, green, blue, 1.0f);
}
}

QColor Theme::forest()
{
    static const QColor colour = opaque(0.02f, 0.22f, 0.13f);
    return colour;
}

QColor Theme::deepForest()
{
    static const QColor colour = opaque(0.01f, 0.13f, 0.08f);
    return colour;
}

QColor Theme::leaf()
{
    static const QColor colour = opaque(0.10f, 0.55f, 0.28f);
    return colour;
}

QColor Theme::mint()
{
    static const QColor colour = opaque(0.62f, 0.92f, 0.70f);
    return colour;
}

QColor Theme::gold()
{
    static const QColor colour = opaque(0.98f, 0.72f, 0.16f);
    return colour;
}

QColor Theme::cream()
{
    static const QColor colour = opaque(0.98f, 0.96f, 0.90f);
    return colour;
}

QColor Theme::orange()
{
    static const QColor colour = opaque(1.0f, 0.584f, 0.0f);
    return colour;
}

QColor Theme::red()
{
    static const QColor colour = opaque(1.0f, 0.231f, 0.188f);
    return colour;
}

QColor Theme::secondaryText()
{
    // The platform's grey, more opaque than the phone's 60 %: at 78 % it reads at better than
    // 5 : 1 on cream, white and the grouped page, for small texts outdoors.
    static const QColor colour = QColor::fromRgbF(0.235f, 0.235f, 0.263f, 0.78f);
    return colour;
}

QColor Theme::groupedBackground()
{
    static const QColor colour = opaque(0.949f, 0.949f, 0.969f);
    return colour;
}

QColor Theme::separator()
{
    static const QColor colour = QColor::fromRgbF(0.235f, 0.235f, 0.263f, 0.29f);
    return colour;
}

QColor Theme::pressedRow()
{
    return QColor::fromRgb(209, 209, 214);
}

QColor Theme::blue()
{
    // The platform's blue at three quarters of its brightness, the same hue: the chip texts on
    // their gold wash and the small action symbols on white reach 4.5 : 1.
    return QColor::fromRgb(0, 92, 191);
}

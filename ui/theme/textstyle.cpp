/*
 * Turns style names into pixel-sized QFonts. A name is looked up in a fixed table for its size and
 * weight, and font() hands these to system(), which builds the QFont and limits out-of-range
 * values. Unknown names get a default rather than an error. The tables are constant, so calls need
 * no set-up or order.
 */
#include "textstyle.h"

#include <array>

namespace {
struct StyleEntry
{
    const char *name;
    int size;
    QFont::Weight weight;
};

// Row order matters: styles() lists names in this order, and entry() falls back to index 5, which
// must stay body.
constexpr std::array<StyleEntry, 11> table{{
    {"largeTitle", 34, QFont::Normal},
    {"title", 28, QFont::Normal},
    {"title2", 22, QFont::Normal},
    {"title3", 20, QFont::Normal},
    {"headline", 17, QFont::DemiBold},
    {"body", 17, QFont::Normal},
    {"callout", 16, QFont::Normal},
    {"subheadline", 15, QFont::Normal},
    {"footnote", 13, QFont::Normal},
    {"caption", 12, QFont::Normal},
    {"caption2", 11, QFont::Normal},
}};

struct WeightEntry
{
    const char *name;
    QFont::Weight weight;
};

constexpr std::array<WeightEntry, 9> weights{{
    {"ultraLight", QFont::ExtraLight},
    {"thin", QFont::Thin},
    {"light", QFont::Light},
    {"regular", QFont::Normal},
    {"medium", QFont::Medium},
    {"semibold", QFont::DemiBold},
    {"bold", QFont::Bold},
    {"heavy", QFont::ExtraBold},
    {"black", QFont::Black},
}};

// Matches the exact name, case included; the reference stays valid because it points into the
// static table.
const StyleEntry &entry(const QString &style)
{
    for (const StyleEntry &candidate : table) {
        if (style == QLatin1String(candidate.name))
            return candidate;
    }
    return table[5]; // body
}
}

QStringList TextStyle::styles()
{
    QStringList names;
    for (const StyleEntry &candidate : table)
        names.append(QString::fromLatin1(candidate.name));
    return names;
}

int TextStyle::size(const QString &style)
{
    return entry(style).size;
}

int TextStyle::weight(const QString &style)
{
    return entry(style).weight;
}

QFont TextStyle::font(const QString &style, int weight, bool serif)
{
    const StyleEntry &chosen = entry(style);
    // Any negative weight keeps the style's own, so "headline" with -1 gives 17 and DemiBold,
    // while 0 is passed on and becomes 1 in system().
    return system(chosen.size, weight < 0 ? chosen.weight : weight, serif);
}

QFont TextStyle::system(double size, int weight, bool serif)
{
    QFont font(serif ? serifFamily() : sansFamily());
    // QFont needs a pixel size above zero: 0.4 rounds to 0 and is raised to 1.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(static_cast<QFont::Weight>(qBound(1, weight, 1000)));
    // The family's condensed faces share its name; without this a semibold or heavy request
    // may land on one of them.
    font.setStretch(QFont::Unstretched);
    return font;
}

int TextStyle::weightNamed(const QString &name)
{
    for (const WeightEntry &candidate : weights) {
        if (name == QLatin1String(candidate.name))
            return candidate.weight;
    }
    return QFont::Normal;
}

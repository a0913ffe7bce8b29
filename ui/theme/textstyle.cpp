#include "textstyle.h"

#include <array>

namespace {
struct StyleEntry
{
    const char *name;
    int size;
    QFont::Weight weight;
};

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
    QFont font(serif ? serifFamily() : sansFamily());
    font.setPixelSize(chosen.size);
    font.setWeight(weight < 0 ? chosen.weight : static_cast<QFont::Weight>(weight));
    return font;
}

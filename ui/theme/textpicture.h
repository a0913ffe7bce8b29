#pragma once

// Text drawn with QPainter where Qt Quick would need an effect over its Text: laid out as a plain
// Text lays out unwrapped lines, so that the picture falls on the Text it goes with.

#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;
class QTextLayout;

namespace TextPicture {

// How a Text places its lines in its box: Qt.AlignLeft, Qt.AlignHCenter or Qt.AlignRight
// across, Qt.AlignTop or Qt.AlignVCenter down; each line advances by its height times
// lineHeight.
struct Layout
{
    QString text;
    QFont font;
    int horizontalAlignment = 0x1;
    int verticalAlignment = 0x20;
    qreal lineHeight = 1;
};

// Fills the text's glyphs with the painter's current pen, in a box of the given size whose
// top-left lies at origin.
void draw(QPainter &painter, const Layout &layout, QPointF origin, QSizeF box);

}

/*
 * Lays out text line by line with QTextLayout and paints it into a box, aligned across by the text
 * option and down by an offset computed from the total height.
 */
#include "textpicture.h"

#include <QPainter>
#include <QTextLayout>

void TextPicture::draw(QPainter &painter, const Layout &layout, QPointF origin, QSizeF box)
{
    // Text's plain-text layout: a line break starts a new line; lines are not wrapped.
    QString laidOut = layout.text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout lines(laidOut, layout.font);
    QTextOption option(Qt::Alignment(layout.horizontalAlignment & Qt::AlignHorizontal_Mask));
    option.setWrapMode(QTextOption::NoWrap);
    lines.setTextOption(option);
    lines.beginLayout();
    qreal y = 0;
    for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, y));
        y += line.height() * layout.lineHeight;
    }
    lines.endLayout();
    // By now y is the sum of all line advances: two lines of height 20 at lineHeight 1.5 give 60,
    // so a box 100 high starts them at 20.
    const qreal top = (layout.verticalAlignment & Qt::AlignVCenter) ? (box.height() - y) / 2 : 0;
    lines.draw(&painter, origin + QPointF(0, top));
}

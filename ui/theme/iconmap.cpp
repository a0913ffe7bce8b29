#include "iconmap.h"

#include <QFont>
#include <QHash>
#include <QMutex>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QThreadPool>

#include <array>

namespace {
struct IconEntry
{
    const char *name;
    char32_t codepoint; // Material Icons glyph, named in the comment
};

constexpr char32_t unknownGlyph = 0xe8fd; // help_outline

constexpr std::array icons{
    IconEntry{"leaf.fill", 0xea35}, // eco
    IconEntry{"camera.fill", 0xe412}, // photo_camera
    IconEntry{"sparkles", 0xe65f}, // auto_awesome
    IconEntry{"house.fill", 0xe88a}, // home
    IconEntry{"person.fill", 0xe7fd}, // person
    IconEntry{"checkmark.circle.fill", 0xe86c}, // check_circle
    IconEntry{"circle", 0xe836}, // radio_button_unchecked
    IconEntry{"cloud.sun.fill", 0xe2bd}, // drawn: cloud over wb_sunny
    IconEntry{"sun.max.fill", 0xe430}, // wb_sunny
    IconEntry{"cloud.fill", 0xe2bd}, // cloud
    IconEntry{"cloud.rain.fill", 0xf1ad}, // umbrella
    IconEntry{"speaker.wave.2.fill", 0xe050}, // volume_up
    IconEntry{"pause.fill", 0xe034}, // pause
    IconEntry{"stop.circle.fill", 0xef71}, // stop_circle
    IconEntry{"stop.fill", 0xe047}, // stop
    IconEntry{"play.fill", 0xe037}, // play_arrow
    IconEntry{"photo.on.rectangle", 0xe413}, // photo_library
    IconEntry{"folder.fill", 0xe2c7}, // folder
    IconEntry{"sdcard.fill", 0xe623}, // sd_card
    IconEntry{"mic.fill", 0xe029}, // mic
    IconEntry{"doc.on.doc", 0xe14d}, // content_copy
    IconEntry{"bolt.fill", 0xe3e7}, // flash_on
    IconEntry{"bolt.slash.fill", 0xe3e6}, // flash_off
    IconEntry{"arrow.up.right.circle.fill", 0xef4a}, // drawn: circle with a north-east arrow cut out
    IconEntry{"arrow.up", 0xe5d8}, // arrow_upward
    IconEntry{"arrow.counterclockwise", 0xe042}, // replay
    IconEntry{"arrow.clockwise", 0xe5d5}, // refresh
    IconEntry{"trash", 0xe872}, // delete
    IconEntry{"chevron.left", 0xe5cb}, // chevron_left
    IconEntry{"chevron.backward", 0xe5cb}, // chevron_left
    IconEntry{"chevron.down", 0xe313}, // keyboard_arrow_down
    IconEntry{"xmark", 0xe5cd}, // close
    IconEntry{"magnifyingglass", 0xe8b6}, // search
    IconEntry{"location.fill", 0xe55c}, // my_location
    IconEntry{"mappin.and.ellipse", 0xe0c8}, // location_on
    IconEntry{"gearshape.fill", 0xe8b8}, // settings
    IconEntry{"globe", 0xe894}, // language
    IconEntry{"paperplane.fill", 0xe163}, // send
    IconEntry{"clock.arrow.circlepath", 0xe889}, // history
    IconEntry{"character.bubble", 0xe8e2}, // translate
    IconEntry{"stethoscope", 0xef4a}, // drawn: the font has no stethoscope
    IconEntry{"chevron.right", 0xe5cc}, // chevron_right
    IconEntry{"chevron.up.chevron.down", 0xe5d7}, // unfold_more
    IconEntry{"xmark.circle.fill", 0xe5c9}, // cancel
    IconEntry{"square.and.arrow.up", 0xe80d}, // share
    IconEntry{"checkmark", 0xe5ca}, // check
    IconEntry{"clock.fill", 0xe8b5}, // schedule
    IconEntry{"icloud.and.arrow.up.fill", 0xe2c3}, // cloud_upload
    IconEntry{"wifi.slash", 0xe648}, // wifi_off
};

const IconEntry *find(const QString &name)
{
    for (const IconEntry &entry : icons) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

QString text(char32_t codepoint)
{
    return QString::fromUcs4(&codepoint, 1);
}

constexpr qreal grid = 24; // the font's glyphs are designed on a 24-unit square
// Boolean operations flatten curves into segments about a unit long: the shapes are combined
// this many times larger, so that a small circle stays round once scaled back to the grid.
constexpr qreal fine = 20;

QPainterPath enlarged(const QPainterPath &path)
{
    return QTransform::fromScale(fine, fine).map(path);
}

// A glyph of the icon font as an outline in the 24-unit grid, scaled about the grid's centre by
// scale and then moved by offset.
QPainterPath glyphPath(char32_t codepoint, qreal scale, QPointF offset)
{
    QFont font(IconMap::fontFamily());
    font.setPixelSize(int(grid));
    const QRawFont raw = QRawFont::fromFont(font);
    const QList<quint32> indexes = raw.glyphIndexesForString(text(codepoint));
    if (indexes.isEmpty())
        return {};
    // Glyph outlines sit on the baseline; the font's ascent is its full 24-unit square.
    QPainterPath path = raw.pathForGlyph(indexes.first()).translated(0, raw.ascent());
    QTransform transform;
    transform.translate(grid / 2 + offset.x(), grid / 2 + offset.y());
    transform.scale(scale, scale);
    transform.translate(-grid / 2, -grid / 2);
    return transform.map(path);
}

// A centre line drawn in the grid, stroked width units wide, enlarged for combining.
QPainterPath stroked(const QPainterPath &centreLine, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width * fine);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The stroke's own pieces overlap; simplified, it is one outline.
    return stroker.createStroke(enlarged(centreLine)).simplified();
}

QPainterPath disc(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre * fine, radius * fine, radius * fine);
    return path;
}

// The sun peeks out above and right of the cloud, a thin gap cut around the cloud so the two
// read as two shapes in one colour.
QPainterPath cloudAndSun()
{
    const QPainterPath sun = enlarged(glyphPath(0xe430, 0.62, QPointF(4.2, -4.2))); // wb_sunny
    const QPainterPath cloudLine = glyphPath(0xe2bd, 0.82, QPointF(-1.2, 2.4)); // cloud
    const QPainterPath cloud = enlarged(cloudLine);
    const QPainterPath gap = stroked(cloudLine, 3.2).united(cloud);
    return sun.subtracted(gap).united(cloud);
}

// Earpieces on a U-shaped headset, its tube falling from the bottom of the U and curving up to
// the round chest piece, which has a small ring inside.
QPainterPath stethoscope()
{
    QPainterPath headset(QPointF(5.5, 3));
    headset.lineTo(5.5, 8.5);
    headset.cubicTo(5.5, 13.5, 13.5, 13.5, 13.5, 8.5);
    headset.lineTo(13.5, 3);
    QPainterPath tube(QPointF(9.5, 12.2));
    tube.lineTo(9.5, 15.5);
    tube.cubicTo(9.5, 21, 18, 21, 18, 15.5);
    tube.lineTo(18, 13.5);
    const QPainterPath tubes = stroked(headset, 2).united(stroked(tube, 2));
    const QPainterPath tips = disc(QPointF(5.5, 3), 1.5).united(disc(QPointF(13.5, 3), 1.5));
    const QPainterPath chest = disc(QPointF(18, 10.5), 3.4).subtracted(disc(QPointF(18, 10.5), 1.3));
    return tubes.united(tips).united(chest);
}

// A full disc with the arrow cut out of it, as the filled symbol is drawn.
QPainterPath arrowCircle()
{
    QPainterPath arrow(QPointF(8, 16));
    arrow.lineTo(15.5, 8.5);
    QPainterPath head(QPointF(9.8, 8.5));
    head.lineTo(15.5, 8.5);
    head.lineTo(15.5, 14.2);
    return disc(QPointF(grid / 2, grid / 2), 10).subtracted(stroked(arrow, 2.4).united(stroked(head, 2.4)));
}

struct DrawnEntry
{
    const char *name;
    QPainterPath (*draw)();
};

constexpr std::array drawn{
    DrawnEntry{"cloud.sun.fill", cloudAndSun},
    DrawnEntry{"stethoscope", stethoscope},
    DrawnEntry{"arrow.up.right.circle.fill", arrowCircle},
};

const DrawnEntry *findDrawn(const QString &name)
{
    for (const DrawnEntry &entry : drawn) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}
}

QStringList IconMap::names()
{
    QStringList all;
    for (const IconEntry &entry : icons)
        all.append(QString::fromLatin1(entry.name));
    return all;
}

bool IconMap::contains(const QString &name)
{
    return find(name) != nullptr;
}

QString IconMap::glyph(const QString &name)
{
    const IconEntry *entry = find(name);
    return text(entry ? entry->codepoint : unknownGlyph);
}

bool IconMap::isDrawn(const QString &name)
{
    return findDrawn(name) != nullptr;
}

void IconMap::prepare(const QString &name)
{
    if (isDrawn(name))
        QThreadPool::globalInstance()->start([name] { (void)drawing(name); });
}

QPainterPath IconMap::drawing(const QString &name)
{
    // Combined on first use of each symbol (a worker's, or whichever thread paints it first),
    // then shared: combining outlines is slow, and a screen draws only a few of them. Made under
    // the lock, so that a second thread asking meanwhile waits for it instead of making it again.
    static QMutex lock;
    static QHash<QString, QPainterPath> drawings;
    const QMutexLocker locked(&lock);
    if (const auto made = drawings.constFind(name); made != drawings.cend())
        return *made;
    const DrawnEntry *entry = findDrawn(name);
    if (!entry)
        return {};
    // The combined outline's holes (the cut-outs) are its odd-even regions: its fill rule stays.
    const QPainterPath drawing = QTransform::fromScale(1 / fine, 1 / fine).map(entry->draw());
    drawings.insert(name, drawing);
    return drawing;
}

#include "iconmap.h"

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
    IconEntry{"cloud.sun.fill", 0xe42d}, // wb_cloudy
    IconEntry{"sun.max.fill", 0xe430}, // wb_sunny
    IconEntry{"cloud.fill", 0xe2bd}, // cloud
    IconEntry{"cloud.rain.fill", 0xf1ad}, // umbrella
    IconEntry{"speaker.wave.2.fill", 0xe050}, // volume_up
    IconEntry{"pause.fill", 0xe034}, // pause
    IconEntry{"stop.circle.fill", 0xef71}, // stop_circle
    IconEntry{"stop.fill", 0xe047}, // stop
    IconEntry{"play.fill", 0xe037}, // play_arrow
    IconEntry{"photo.on.rectangle", 0xe413}, // photo_library
    IconEntry{"mic.fill", 0xe029}, // mic
    IconEntry{"doc.on.doc", 0xe14d}, // content_copy
    IconEntry{"bolt.fill", 0xe3e7}, // flash_on
    IconEntry{"bolt.slash.fill", 0xe3e6}, // flash_off
    IconEntry{"arrow.up.right.circle.fill", 0xf1e1}, // north_east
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
    IconEntry{"stethoscope", 0xf109}, // medical_services
    IconEntry{"circle", 0xe836}, // radio_button_unchecked
    IconEntry{"chevron.right", 0xe5cc}, // chevron_right
    IconEntry{"chevron.up.chevron.down", 0xe5d7}, // unfold_more
    IconEntry{"xmark.circle.fill", 0xe5c9}, // cancel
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

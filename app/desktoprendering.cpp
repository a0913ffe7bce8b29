#include "desktoprendering.h"

#include "iconmap.h"
#include "textstyle.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <initializer_list>

#include <fontconfig/fontconfig.h>

namespace DesktopRendering {

void useGreyscaleText()
{
    // Qt Quick reads this when its first render context starts; there is no other switch for
    // the distance-field glyphs it draws text with.
    qputenv("QSG_DISTANCEFIELD_ANTIALIASING", QByteArrayLiteral("gray"));
}

namespace {

// An acceptfont pattern: the family, at normal width, in every weight or in the given ones.
QByteArray accepted(const QString &family, std::initializer_list<const char *> weights = {})
{
    const QByteArray name = "<patelt name=\"family\"><string>" + family.toHtmlEscaped().toUtf8()
        + "</string></patelt><patelt name=\"width\"><int>100</int></patelt>";
    if (weights.size() == 0)
        return "<pattern>" + name + "</pattern>\n";
    QByteArray patterns;
    for (const char *weight : weights)
        patterns += "<pattern>" + name + "<patelt name=\"weight\"><const>" + weight + "</const></patelt></pattern>\n";
    return patterns;
}

}

void useAppFontSet()
{
    // The system's configuration (its rules and its caches), with every face left out but those
    // the app draws: the type families in every weight, the icon font, the colour emoji of the
    // flags, the Chinese faces of the language chooser and the family Qt finds check marks and
    // arrows in. Any other face only lengthens every match Qt makes. Of a face also packed as
    // WOFF, only the plain file: the packed one must be unpacked each time it is opened.
    QByteArray kept = accepted(TextStyle::sansFamily()) + accepted(TextStyle::serifFamily())
        + accepted(IconMap::fontFamily()) + accepted(QStringLiteral("Noto Color Emoji"))
        + accepted(QStringLiteral("DejaVu Sans"), {"regular", "bold"});
    for (const char *region : {"SC", "TC", "HK", "JP", "KR"})
        kept += accepted(QStringLiteral("Noto Sans CJK ") + QLatin1String(region), {"regular", "bold"});
    const QByteArray rules = QByteArrayLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont>
    <rejectfont>
      <pattern/>
      <glob>*.woff</glob>
      <glob>*.woff2</glob>
    </rejectfont>
    <acceptfont>
)") + kept + QByteArrayLiteral(R"(    </acceptfont>
  </selectfont>
</fontconfig>
)");
    FcConfig *config = FcConfigCreate();
    if (!config)
        return;
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(rules.constData()), FcFalse)
        || !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config)) {
        FcConfigDestroy(config);
        return;
    }
    // The current configuration holds its own reference now.
    FcConfigDestroy(config);
}

}

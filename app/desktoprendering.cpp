#include "desktoprendering.h"

#include "textstyle.h"

#include <QByteArray>
#include <QtGlobal>

#include <fontconfig/fontconfig.h>

namespace DesktopRendering {

void useGreyscaleText()
{
    // Qt Quick reads this when its first render context starts; there is no other switch for
    // the distance-field glyphs it draws text with.
    qputenv("QSG_DISTANCEFIELD_ANTIALIASING", QByteArrayLiteral("gray"));
}

void useAppFontSet()
{
    // The system's configuration, then a selection over it: condensed widths and the light,
    // medium and heavy weights are left out, except for the app's own families.
    const QByteArray rules = QByteArrayLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont>
    <rejectfont>
      <pattern><patelt name="width"><int>50</int></patelt></pattern>
      <pattern><patelt name="width"><int>63</int></patelt></pattern>
      <pattern><patelt name="width"><int>75</int></patelt></pattern>
      <pattern><patelt name="width"><int>87</int></patelt></pattern>
      <pattern><patelt name="weight"><const>thin</const></patelt></pattern>
      <pattern><patelt name="weight"><const>extralight</const></patelt></pattern>
      <pattern><patelt name="weight"><const>light</const></patelt></pattern>
      <pattern><patelt name="weight"><const>medium</const></patelt></pattern>
      <pattern><patelt name="weight"><const>semibold</const></patelt></pattern>
      <pattern><patelt name="weight"><const>extrabold</const></patelt></pattern>
      <pattern><patelt name="weight"><const>black</const></patelt></pattern>
    </rejectfont>
    <acceptfont>
      <pattern><patelt name="family"><string>)") + TextStyle::sansFamily().toUtf8() + QByteArrayLiteral(R"(</string></patelt><patelt name="width"><int>100</int></patelt></pattern>
      <pattern><patelt name="family"><string>)") + TextStyle::serifFamily().toUtf8() + QByteArrayLiteral(R"(</string></patelt><patelt name="width"><int>100</int></patelt></pattern>
    </acceptfont>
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

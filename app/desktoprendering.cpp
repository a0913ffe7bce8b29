#include "desktoprendering.h"

#include <QByteArray>
#include <QtGlobal>

namespace DesktopRendering {

void useGreyscaleText()
{
    // Qt Quick reads this when its first render context starts; there is no other switch for
    // the distance-field glyphs it draws text with.
    qputenv("QSG_DISTANCEFIELD_ANTIALIASING", QByteArrayLiteral("gray"));
}

}

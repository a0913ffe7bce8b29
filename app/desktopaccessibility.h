#pragma once

// What the desktop session asks of apps, read once at start by the app entry and handed to the
// libraries (which never ask the desktop themselves).

#include <QByteArray>

namespace DesktopAccessibility {

// What `gsettings get org.gnome.desktop.interface enable-animations` printed: only an explicit
// "false" asks for reduced motion; no answer or anything else keeps the motion.
[[nodiscard]] bool reduceMotionFromGSettings(const QByteArray &output);
// Asks the desktop through gsettings (whatever backend the session uses); false when the
// setting cannot be read.
[[nodiscard]] bool reducesMotion();

}

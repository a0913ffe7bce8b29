#pragma once

// What the desktop session asks of apps, read once at start by the app entry and handed to the
// libraries (which never ask the desktop themselves).

#include <QByteArray>

#include <functional>

class QObject;

namespace DesktopAccessibility {

// What `gsettings get org.gnome.desktop.interface enable-animations` printed: only an explicit
// "false" asks for reduced motion; no answer or anything else keeps the motion.
[[nodiscard]] bool reduceMotionFromGSettings(const QByteArray &output);
// Asks the desktop through gsettings (whatever backend the session uses) without waiting for it:
// answer is called once, on context's thread, with false when the setting cannot be read. A
// reply that has not come within a second counts as unreadable. Nothing is called once context
// is gone.
void askReducesMotion(QObject *context, std::function<void(bool)> answer);

}

#pragma once

// How the desktop draws the app, set by every program that shows its views (the app, the
// screenshot tool, the Qt Quick suites) before the application object exists.

namespace DesktopRendering {

// Text in grey antialiasing, as on the phone: an X server that hints at an LCD panel would
// otherwise get colour fringes on every glyph, which show on the translucent bars.
void useGreyscaleText();

// Limits the fonts Qt sees to the faces the app draws: the type families' every weight at
// normal width, the icon font, the flags' colour emoji, the Chinese of the language chooser and
// the regular and bold faces Qt finds the check mark and arrow glyphs in. Qt matches every font
// it opens against the whole set it sees, on the GUI thread and again on the render thread, and
// a desktop with all of Noto (~1500 faces) paid tens of milliseconds of that before the first
// frame. Where the system's configuration cannot be read, fonts stay as the system has them.
void useAppFontSet();

}

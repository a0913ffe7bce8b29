#pragma once

// How the desktop draws the app, set by every program that shows its views (the app, the
// screenshot tool, the Qt Quick suites) before the application object exists.

namespace DesktopRendering {

// Text in grey antialiasing, as on the phone: an X server that hints at an LCD panel would
// otherwise get colour fringes on every glyph, which show on the translucent bars.
void useGreyscaleText();

// Limits the fonts Qt sees to the faces the app can use: the type families' every weight, and
// for other families the regular and bold faces, at normal width, that fallback for other
// scripts needs. Qt matches every font it opens against the whole installed set, and a desktop
// with all of Noto (the heavy weights the type styles need come only with ~1500 condensed faces
// and extra weights of every script) paid ~100 ms of that before the first frame. Where the
// system's configuration cannot be read, fonts stay as the system has them.
void useAppFontSet();

}

#pragma once

// How the desktop draws the app, set by every program that shows its views (the app, the
// screenshot tool, the Qt Quick suites) before the application object exists.

namespace DesktopRendering {

// Text in grey antialiasing, as on the phone: an X server that hints at an LCD panel would
// otherwise get colour fringes on every glyph, which show on the translucent bars.
void useGreyscaleText();

}

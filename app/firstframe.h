#pragma once

// A developer's look at the first frame a window draws: with BROTELA_FIRST_FRAME=file.png in the
// environment the frame is read back as drawn, just before it is shown, and written to that file
// once it is on screen (the start benchmark checks by it that the frame it times is the whole
// home). Without the variable nothing is connected.

class QQuickWindow;

namespace FirstFrame {

// Called once the window exists, before it draws.
void saveIfAsked(QQuickWindow *window);

}

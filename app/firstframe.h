#pragma once

// A developer's look at the first frame a window draws (BROTELA_FIRST_FRAME=file.png for the app):
// the frame is read back as drawn, just before it is shown, and written to the file once it is on
// screen. The start benchmark checks by it that the frame it times is the whole home.

class QQuickWindow;
class QString;

namespace FirstFrame {

// Called once the window exists, before it draws; with an empty file name nothing is connected.
void saveTo(QQuickWindow *window, const QString &file);

}

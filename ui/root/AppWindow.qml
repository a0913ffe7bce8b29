import QtQuick
import QtQuick.Window
import Brotela

// The app's one window, a phone's size in points, holding the root screen. It shows once the
// home has its picture, so that its first frame is the whole home while the picture is decoded
// off the GUI thread; a picture that takes too long does not hold the window back.
Window {
    id: window
    width: 390
    height: 844
    visible: false
    title: "Brotela"
    color: "black"

    readonly property HomeView home: content.currentScreen as HomeView
    readonly property bool homeReady: home !== null && home.pictured
    onHomeReadyChanged: if (homeReady) window.visible = true
    Component.onCompleted: if (homeReady) window.visible = true

    Timer {
        interval: 1000
        running: !window.visible
        onTriggered: window.visible = true
    }

    // Sized by the window itself, not by its content item, which a hidden window leaves empty:
    // the home is laid out, and its picture asked for at its shown size, before the window shows.
    ContentView {
        id: content
        width: window.width
        height: window.height
    }
}

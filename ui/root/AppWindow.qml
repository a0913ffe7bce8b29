import QtQuick
import QtQuick.Window
import Brotela

// The app's one window, a phone's size in points, holding the root screen.
Window {
    id: window
    width: 390
    height: 844
    visible: true
    title: "Brotela"
    color: "black"

    ContentView {
        anchors.fill: parent
    }
}

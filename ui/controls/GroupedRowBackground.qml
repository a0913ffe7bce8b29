import QtQuick
import Brotela

// The background of one row of an inset group: white, rounded where the group begins and ends,
// a hairline under every row but the last (from separatorInset on), grey while pressed.
Item {
    id: background

    property bool first: true
    property bool last: true
    property bool pressed: false
    property real separatorInset: 16
    readonly property real radius: 10

    Rectangle {
        anchors.fill: parent
        color: background.pressed ? Theme.pressedRow : "white"
        radius: background.radius
    }
    // Square where the row meets its neighbours.
    Rectangle {
        visible: !(background.first && background.last)
        color: background.pressed ? Theme.pressedRow : "white"
        width: parent.width
        y: background.first ? parent.height / 2 : 0
        height: background.first || background.last ? parent.height / 2 : parent.height
    }
    Rectangle {
        objectName: "rowSeparator"
        visible: !background.last
        anchors { left: parent.left; leftMargin: background.separatorInset; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.separator
    }
}

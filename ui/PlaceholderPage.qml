import QtQuick
import Brotela

// What a screen shows until it is built: its title on an empty page.
Rectangle {
    id: page

    property string title
    property color titleColor: Theme.cream

    property url backgroundSource

    // What every tab screen hears from the root view.
    signal appeared()
    signal disappeared()

    color: Theme.forest

    Image {
        anchors.fill: parent
        visible: page.backgroundSource.toString() !== ""
        source: page.backgroundSource
        fillMode: Image.PreserveAspectCrop
    }

    Text {
        objectName: "placeholderTitle"
        anchors { top: parent.top; topMargin: 64; left: parent.left; leftMargin: 20; right: parent.right; rightMargin: 20 }
        text: page.title
        font: TextStyle.font("largeTitle", Font.Bold, true)
        color: page.titleColor
        elide: Text.ElideRight
    }
}

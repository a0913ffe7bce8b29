import QtQuick
import Brotela

// A grouped settings form: Sections stacked on the grouped page colour, scrolling when taller
// than the screen. It is a Flickable, so a page may name it as its scrollView.
Flickable {
    id: form

    default property alias sections: column.data
    property color background: Theme.groupedBackground

    contentWidth: width
    contentHeight: column.height + 40
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Rectangle {
        parent: form
        z: -1
        anchors.fill: parent
        color: form.background
    }

    Column {
        id: column
        y: 20
        width: form.width
        spacing: 28
    }
}

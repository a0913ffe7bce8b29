import QtQuick
import Brotela

// The white rounded tile of the result screen's metric row, with its soft shadow; its content
// is a centred column with 14 points above and below.
Item {
    id: tile

    default property alias content: column.data

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight + 28

    Shadow {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.08)
        radius: 10
        cornerRadius: 20
        verticalOffset: 5
    }

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: "white"
    }

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 2
    }
}

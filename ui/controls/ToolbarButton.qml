import QtQuick
import Brotela

// A navigation bar button: a text ("Cerrar") or a symbol ("trash"), in the bar's tint.
// A symbol-only button needs an accessibleName.
Pressable {
    id: button

    property string symbol
    property string accessibleName: text
    property color tint: Theme.forest

    implicitWidth: Math.max(32, implicitContentWidth + 8)
    implicitHeight: 44
    Accessible.name: accessibleName

    contentItem: Item {
        Text {
            anchors.centerIn: parent
            visible: button.symbol === ""
            text: button.text
            font: TextStyle.font("body")
            color: button.tint
        }
        Icon {
            anchors.centerIn: parent
            visible: button.symbol !== ""
            name: button.symbol
            size: TextStyle.size("body")
            color: button.tint
        }
        // children[0] is the title.
        implicitWidth: button.symbol === "" ? children[0].implicitWidth : 24
    }
}

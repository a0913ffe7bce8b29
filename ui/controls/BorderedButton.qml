import QtQuick
import Brotela

// The platform's bordered button (tinted title and icon on a light grey plate) and, with
// prominent, its bordered-prominent form (white title on a plate of the tint).
Pressable {
    id: button

    property string symbol: ""
    // The platform accent colour, which the app leaves as it is.
    property color tint: "#007AFF"
    property bool prominent: false
    // The title's and the icon's colour.
    readonly property color foreground: prominent ? "white" : tint

    implicitHeight: 34
    implicitWidth: implicitContentWidth + 20
    Accessible.name: text

    background: Rectangle {
        radius: 8
        color: button.prominent ? button.tint : Qt.rgba(0.47, 0.47, 0.5, 0.12)
    }

    // The row is centred in the plate and lends it its width.
    contentItem: Item {
        implicitWidth: children[0].implicitWidth

        Row {
            anchors.centerIn: parent
            spacing: 6

            Icon {
                visible: button.symbol !== ""
                name: button.symbol
                size: 17
                color: button.foreground
                anchors.verticalCenter: parent.verticalCenter
            }

            Text {
                text: button.text
                font: TextStyle.font("body")
                color: button.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Brotela

// The platform's bordered button (tinted title and icon on a light grey plate) and, with
// prominent, its bordered-prominent form (white title on a plate of the tint).
Pressable {
    id: button

    property string symbol: ""
    // The platform accent colour, which the app leaves as it is.
    property color tint: "#007AFF"
    property bool prominent: false

    implicitHeight: 34
    implicitWidth: label.implicitWidth + 20
    Accessible.name: text

    background: Rectangle {
        radius: 8
        color: button.prominent ? button.tint : Qt.rgba(0.47, 0.47, 0.5, 0.12)
    }

    contentItem: Item {
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6

            Icon {
                visible: button.symbol !== ""
                name: button.symbol
                size: 17
                color: textItem.color
                anchors.verticalCenter: parent.verticalCenter
            }

            Text {
                id: textItem
                text: button.text
                font: TextStyle.font("body")
                color: button.prominent ? "white" : button.tint
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}

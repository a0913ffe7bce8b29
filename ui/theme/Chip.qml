import QtQuick
import Brotela

// A capsule: an optional symbol and a text, inset by horizontalInset and verticalInset, on
// the frosted material, or on fill when one is given (a selected chip). interactive false
// makes it a plain label (the scan screen's guide).
Pressable {
    id: chip

    property string symbol
    property font labelFont: TextStyle.font("subheadline", Font.Bold)
    property color textColor: "white"
    property color fill: "transparent"
    property real horizontalInset: 14
    property real verticalInset: 9
    property real gap: 5
    property bool interactive: true

    enabled: interactive
    Accessible.role: interactive ? Accessible.Button : Accessible.StaticText
    Accessible.name: text
    leftPadding: horizontalInset
    rightPadding: horizontalInset
    topPadding: verticalInset
    bottomPadding: verticalInset

    background: Item {
        FrostedMaterial {
            anchors.fill: parent
            visible: chip.fill.a === 0
            radius: height / 2
        }
        Rectangle {
            objectName: "chipFill"
            anchors.fill: parent
            visible: chip.fill.a > 0
            radius: height / 2
            color: chip.fill
        }
    }

    contentItem: Row {
        spacing: chip.gap
        Icon {
            visible: chip.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: chip.symbol
            size: chip.labelFont.pixelSize
            weight: chip.labelFont.weight
            color: chip.textColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font: chip.labelFont
            color: chip.textColor
        }
    }
}

import QtQuick
import Brotela

// A capsule: an optional symbol and a text, inset by horizontalInset and verticalInset, on
// the frosted material (blurring backdrop when one is named), or on fill when one is given
// (a selected chip). interactive false makes it a plain label (the scan screen's guide). A chip
// that is one choice of a group reads to a screen reader as a radio button, checked while
// selected.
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
    property bool choice: false
    property bool selected: false
    property Item backdrop: null
    // A new fill eases in over fillDuration milliseconds; at once under reduce motion.
    property int fillDuration: 0
    property int fillEasing: Easing.Linear

    enabled: interactive
    // Qt's own node for a control reads as a push button whatever role it is given, so a
    // choice speaks through its own node below and a label through its text.
    Accessible.ignored: !visible || choice || !interactive
    Accessible.name: text
    leftPadding: horizontalInset
    rightPadding: horizontalInset
    topPadding: verticalInset
    bottomPadding: verticalInset

    AccessibleButton {
        anchors.fill: parent
        target: chip
        Accessible.role: Accessible.RadioButton
        Accessible.name: chip.text
        Accessible.checkable: true
        Accessible.checked: chip.selected
        Accessible.ignored: !chip.choice || !chip.visible
    }

    background: Item {
        FrostedMaterial {
            anchors.fill: parent
            visible: chip.fill.a === 0
            backdrop: chip.backdrop
            radius: height / 2
        }
        Rectangle {
            objectName: "chipFill"
            anchors.fill: parent
            visible: chip.fill.a > 0
            radius: height / 2
            color: chip.fill
            Behavior on color {
                enabled: chip.fillDuration > 0 && !Accessibility.reduceMotion
                ColorAnimation { duration: chip.fillDuration; easing.type: chip.fillEasing }
            }
        }
    }

    // Centred, should the chip be given more room than it asks for.
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight

        Row {
            anchors.centerIn: parent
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
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: chip.interactive || !chip.visible
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Brotela

// A row with a text and the phone's switch on the trailing side; switched(on) reports a change
// the farmer made, checked follows the owner.
FormRow {
    id: row

    // text and checked are the button's own: the label, and the state the owner holds.
    signal switched(bool on)

    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked

    Text {
        anchors { left: parent.left; right: toggle.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: row.text
        font: TextStyle.font("body")
        color: "black"
        elide: Text.ElideRight
    }

    Switch {
        id: toggle
        objectName: "switch"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        checked: row.checked
        onToggled: row.switched(checked)
        Accessible.name: row.text
        padding: 0
        width: 51
        height: 31

        indicator: Rectangle {
            implicitWidth: 51
            implicitHeight: 31
            radius: height / 2
            color: toggle.checked ? "#34c759" : Qt.rgba(120 / 255, 120 / 255, 128 / 255, 0.16)
            Behavior on color { enabled: !Accessibility.reduceMotion; ColorAnimation { duration: 200 } }

            Rectangle {
                x: toggle.checked ? parent.width - width - 2 : 2
                y: 2
                width: 27
                height: 27
                radius: height / 2
                color: "white"
                border.color: Qt.rgba(0, 0, 0, 0.04)
                Behavior on x { enabled: !Accessibility.reduceMotion; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
            }
        }
        contentItem: null
    }
}

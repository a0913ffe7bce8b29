import QtQuick
import Brotela

// The desktop's stand-in for the phone's permission dialog: while a DesktopPermissions object
// has an unanswered request it dims the window and asks, and the tapped button answers.
// Put it last in the window so it lies above everything else.
Item {
    id: prompt

    property DesktopPermissions permissions: null

    readonly property bool shown: permissions !== null && permissions.pending
    readonly property color systemBlue: "#007aff"
    readonly property color hairline: Qt.rgba(60 / 255, 60 / 255, 67 / 255, 0.29)

    anchors.fill: parent
    visible: shown || fade.running
    opacity: shown ? 1 : 0
    z: 1000

    Behavior on opacity {
        NumberAnimation { id: fade; duration: 150 }
    }

    // The dialog is modal: nothing behind it takes taps or keys while it is up.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.4)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        id: alert
        objectName: "permissionAlert"
        width: 270
        height: content.implicitHeight
        anchors.centerIn: parent
        radius: 14
        color: Qt.rgba(242 / 255, 242 / 255, 247 / 255, 0.97)
        scale: prompt.shown ? 1 : 1.1

        Behavior on scale {
            NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
        }

        focus: prompt.shown
        Keys.onEscapePressed: prompt.permissions.deny()
        Keys.onReturnPressed: prompt.permissions.allow()

        Accessible.role: Accessible.Dialog
        Accessible.name: title.text
        Accessible.ignored: !prompt.visible

        Column {
            id: content
            width: parent.width

            Item { width: 1; height: 19 }

            Text {
                id: title
                objectName: "permissionTitle"
                x: 16
                width: parent.width - 32
                text: prompt.permissions ? prompt.permissions.promptTitle : ""
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: "black"
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }

            Item { width: 1; height: 4 }

            Text {
                id: message
                objectName: "permissionMessage"
                x: 16
                width: parent.width - 32
                text: prompt.permissions ? prompt.permissions.promptMessage : ""
                font.pixelSize: 13
                color: "black"
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }

            Item { width: 1; height: 20 }

            Rectangle { width: parent.width; height: 1; color: prompt.hairline }

            // Side by side (refuse on the left) while both labels fit; stacked, allow on top,
            // like the phone's dialog, when a label is long.
            Grid {
                id: buttons
                readonly property bool stacked: allowButton.labelWidth > alert.width / 2 - 16
                                                || denyButton.labelWidth > alert.width / 2 - 16
                width: parent.width
                columns: stacked ? 1 : 3
                layoutDirection: stacked ? Qt.LeftToRight : Qt.RightToLeft

                PromptButton {
                    id: allowButton
                    objectName: "allowButton"
                    width: buttons.stacked ? alert.width : (alert.width - 1) / 2
                    label: prompt.permissions ? prompt.permissions.allowText : ""
                    bold: true
                    tint: prompt.systemBlue
                    onTapped: prompt.permissions.allow()
                }
                Rectangle {
                    width: buttons.stacked ? alert.width : 1
                    height: buttons.stacked ? 1 : 44
                    color: prompt.hairline
                }
                PromptButton {
                    id: denyButton
                    objectName: "denyButton"
                    width: buttons.stacked ? alert.width : (alert.width - 1) / 2
                    label: prompt.permissions ? prompt.permissions.denyText : ""
                    tint: prompt.systemBlue
                    onTapped: prompt.permissions.deny()
                }
            }
        }
    }

    component PromptButton: Item {
        id: button
        property string label
        property bool bold: false
        property color tint
        readonly property real labelWidth: labelText.implicitWidth
        signal tapped()

        height: 44
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.ignored: !visible
        Accessible.onPressAction: tapped()

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.08)
            visible: area.pressed
        }
        Text {
            id: labelText
            anchors.centerIn: parent
            text: button.label
            font.pixelSize: 17
            font.weight: button.bold ? Font.DemiBold : Font.Normal
            color: button.tint
        }
        MouseArea {
            id: area
            anchors.fill: parent
            onClicked: button.tapped()
        }
    }
}

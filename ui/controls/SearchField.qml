import QtQuick
import Brotela

// The navigation bar's search field: a magnifying glass, the prompt while empty, a clear
// button while not. text follows the owner; edited(value) reports each change the farmer makes.
Rectangle {
    id: field

    property string text
    property string placeholder
    signal edited(string value)

    implicitHeight: 36
    radius: 10
    color: Qt.rgba(118 / 255, 118 / 255, 128 / 255, 0.12)
    Accessible.role: Accessible.EditableText
    Accessible.name: placeholder
    Accessible.ignored: !visible

    Icon {
        id: glass
        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        name: "magnifyingglass"
        size: TextStyle.size("body")
        color: Theme.secondaryText
    }

    TextInput {
        id: input
        objectName: "searchInput"
        anchors { left: glass.right; leftMargin: 6; right: clear.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
        text: field.text
        font: TextStyle.font("body")
        color: "black"
        clip: true
        selectByMouse: true
        onTextEdited: field.edited(text)
        Accessible.role: Accessible.EditableText
        Accessible.name: field.placeholder
        Accessible.ignored: !visible

        Text {
            anchors.fill: parent
            visible: input.text === "" && !input.preeditText
            text: field.placeholder
            font: input.font
            color: Theme.secondaryText
            elide: Text.ElideRight
        }
    }

    Pressable {
        id: clear
        objectName: "searchClear"
        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
        visible: input.text !== ""
        width: visible ? 28 : 0
        height: 28
        Accessible.name: "Borrar búsqueda"
        onClicked: {
            input.clear()
            field.edited("")
        }
        contentItem: Icon { name: "xmark.circle.fill"; size: TextStyle.size("body"); color: Theme.secondaryText }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Brotela

// A picker row: the label, and on the trailing side the chosen entry's text with up-down
// chevrons; a tap lists every entry (the chosen one checked) and picking one reports
// activated(value). entries: [{ text, value }, ...]; currentValue: the chosen value.
FormRow {
    id: row

    property string label
    property var entries: []
    property var currentValue
    readonly property string currentText: {
        for (const entry of entries)
            if (entry.value === currentValue)
                return entry.text
        return ""
    }
    signal activated(var value)

    tappable: true
    Accessible.name: label
    Accessible.description: currentText
    onClicked: menu.popup(row, row.width - menu.width, row.height)

    Text {
        id: labelText
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, parent.width * 0.4)
        text: row.label
        font: TextStyle.font("body")
        color: "black"
        elide: Text.ElideRight
    }
    Row {
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        spacing: 4
        // The chosen entry reads whole: it takes what the label leaves and, when that is too
        // little, a second line.
        Text {
            objectName: "pickerValue"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, row.availableWidth - labelText.width - 12 - chevron.width - parent.spacing)
            text: row.currentText
            font: TextStyle.font("body")
            color: Theme.secondaryText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
        }
        Icon {
            id: chevron
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.up.chevron.down"
            size: TextStyle.size("footnote")
            color: Theme.secondaryText
        }
    }

    Menu {
        id: menu
        objectName: "pickerMenu"
        width: Math.min(320, row.width)

        Repeater {
            model: row.entries
            delegate: MenuItem {
                required property var modelData
                objectName: "pickerEntry_" + String(modelData.value)
                text: modelData.text
                checkable: true
                checked: modelData.value === row.currentValue
                font: TextStyle.font("body")
                Accessible.name: modelData.text
                onTriggered: row.activated(modelData.value)
            }
        }
    }
}

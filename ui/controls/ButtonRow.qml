import QtQuick
import Brotela

// A text button row of a form, in the platform's tint, optionally led by a symbol
// ("leaf.fill"); a tap reports clicked().
FormRow {
    id: row

    property string symbol
    property color tint: Theme.blue

    tappable: true
    Accessible.name: text

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Icon {
            visible: row.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: row.symbol
            size: TextStyle.size("body")
            color: row.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: row.text
            font: TextStyle.font("body")
            color: row.tint
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Brotela

// Home's "Para revisar": a title over one card per follow-up check due; nothing at all when
// none is due.
Column {
    id: list

    required property HomeViewModel model

    // A card was tapped: the diagnosis it stands for, to open.
    signal opened(var record)

    visible: rows.count > 0
    spacing: 14

    Text {
        objectName: "followUpTitle"
        text: "Para revisar"
        font: TextStyle.font("title3", Font.Bold)
        color: "white"
        Accessible.role: Accessible.Heading
        Accessible.name: text
        Accessible.ignored: !visible
    }

    Repeater {
        id: rows
        objectName: "followUpRows"
        model: list.model.followUps
        delegate: FollowUpRow {
            required property var modelData
            width: list.width
            check: modelData
            onOpened: list.opened(modelData.record)
            onDone: list.model.markDone(modelData.id, modelData.day)
            onScan: list.model.scanAgain(modelData.organ)
        }
    }
}

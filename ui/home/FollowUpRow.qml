pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Brotela

// One follow-up check due, as a white card: the photo, the condition and crop, which check and
// how late; "Hecho" marks it done and, on the day-14 check, "Escanear" starts the new scan.
// Tapping the card opens the diagnosis.
T.AbstractButton {
    id: row

    // A map of HomeViewModel.followUps.
    required property var check

    signal opened()
    signal done()
    signal scan()

    onClicked: row.opened()

    implicitWidth: 350
    implicitHeight: Math.max(thumbnail.height, texts.implicitHeight, actions.implicitHeight) + 24
    Accessible.role: Accessible.Button
    Accessible.name: row.check.check + ", " + row.check.condition + ", " + row.check.crop + ", " + row.check.late
    Accessible.ignored: !row.visible

    RecordRowModel {
        id: rowModel
        record: row.check.record
        thumbnails: ThumbnailCache
        thumbnailPixels: Math.ceil(56 * Screen.devicePixelRatio)
    }

    background: Item {
        SoftShadow {
            anchors { fill: parent; margins: -extent }
            color: Qt.rgba(0, 0, 0, 0.08)
            radius: 10
            verticalOffset: 5
            cornerRadius: 22
        }
        Rectangle {
            anchors.fill: parent
            radius: 22
            color: "white"
        }
    }

    // Made outside contentItem so that its parts can be named: the objects of a deferred
    // property are made late, and naming them would make them at once.
    contentItem: cardContent
    Item {
        id: cardContent
        Item {
            id: thumbnail
            x: 12
            width: 56
            height: 56
            anchors.verticalCenter: parent.verticalCenter

            PhotoView {
                anchors.fill: parent
                cornerRadius: 16
                visible: rowModel.thumbnailState === RecordRowModel.Photo
                image: rowModel.thumbnail
            }
            Rectangle {
                anchors.fill: parent
                radius: 16
                visible: rowModel.thumbnailState === RecordRowModel.Loading
                color: Theme.cream
            }
            LogoView {
                size: 56
                visible: rowModel.thumbnailState === RecordRowModel.Logo
            }
        }

        Column {
            id: texts
            anchors { left: thumbnail.right; leftMargin: 12; right: actions.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
            spacing: 2
            Text {
                width: parent.width
                text: row.check.condition
                textFormat: Text.PlainText
                font: TextStyle.font("headline")
                color: "black"
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: row.check.crop
                textFormat: Text.PlainText
                font: TextStyle.font("subheadline")
                color: Theme.secondaryText
                elide: Text.ElideRight
            }
            Text {
                objectName: "followUpCheck"
                width: parent.width
                text: row.check.check
                font: TextStyle.font("subheadline", Font.Bold)
                color: Theme.forest
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "followUpLate"
                width: parent.width
                text: row.check.late
                font: TextStyle.font("caption", Font.Bold)
                color: row.check.late === "hoy" ? Theme.secondaryText : Theme.orange
            }
        }

        Column {
            id: actions
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 8
            readonly property real buttonWidth: Math.max(scanButton.implicitWidth, doneButton.implicitWidth)
            BorderedButton {
                id: scanButton
                objectName: "followUpScan"
                visible: row.check.canScan
                width: actions.buttonWidth
                text: "Escanear"
                symbol: "camera.fill"
                prominent: true
                tint: Theme.forest
                Accessible.name: "Escanear de nuevo " + row.check.condition
                // Only the day-14 check scans again.
                Accessible.ignored: !visible
                onClicked: row.scan()
            }
            BorderedButton {
                id: doneButton
                objectName: "followUpDone"
                width: actions.buttonWidth
                text: "Hecho"
                symbol: "checkmark"
                tint: Theme.forest
                Accessible.name: "Hecho: " + row.check.check + ", " + row.check.condition
                Accessible.ignored: !visible
                onClicked: row.done()
            }
        }
    }

}

import QtQuick
import QtQuick.Templates as T
import Brotela

// One history entry as a white card: thumbnail (or the logo), condition, crop and province,
// date, confidence and severity. Tapping it asks the list to open the entry.
T.AbstractButton {
    id: row

    required property var record
    readonly property alias rowModel: rowModel

    signal tapped()

    implicitWidth: 350
    implicitHeight: content.implicitHeight + 28
    Accessible.role: Accessible.Button
    Accessible.name: rowModel.accessibleName
    Accessible.ignored: !row.visible
    onClicked: row.tapped()

    RecordRowModel {
        id: rowModel
        record: row.record
        thumbnails: ThumbnailCache
        thumbnailPixels: Math.ceil(72 * Screen.devicePixelRatio)
    }

    background: Item {
        // One shared blurred tile for every card: a list of them stays cheap to scroll.
        SoftShadow {
            anchors { fill: parent; margins: -extent }
            color: Qt.rgba(0, 0, 0, 0.08)
            radius: 10
            verticalOffset: 5
            cornerRadius: 24
        }
        Rectangle {
            anchors.fill: parent
            radius: 24
            color: "white"
        }
    }

    // Made outside contentItem so that its parts can be named: the objects of a deferred
    // property are made late, and naming them would make them at once.
    contentItem: cardContent
    Item {
        id: cardContent
        Row {
            id: content
            x: 14
            y: 14
            width: row.width - 28
            spacing: 14

            Item {
                id: thumbnail
                objectName: "thumbnail"
                width: 72
                height: 72
                anchors.verticalCenter: parent.verticalCenter

                PhotoView {
                    objectName: "thumbnailPhoto"
                    anchors.fill: parent
                    cornerRadius: 18
                    visible: rowModel.thumbnailState === RecordRowModel.Photo
                    image: rowModel.thumbnail
                }
                // While the worker decodes: a quiet tile in the photo's place.
                Rectangle {
                    anchors.fill: parent
                    radius: 18
                    visible: rowModel.thumbnailState === RecordRowModel.Loading
                    color: Theme.cream
                }
                LogoView {
                    objectName: "thumbnailLogo"
                    size: 72
                    visible: rowModel.thumbnailState === RecordRowModel.Logo
                }
            }

            Column {
                id: texts
                anchors.verticalCenter: parent.verticalCenter
                width: content.width - thumbnail.width - score.width - 2 * content.spacing
                spacing: 4
                Text {
                    objectName: "rowTitle"
                    width: parent.width
                    text: rowModel.title
                    font: TextStyle.font("headline")
                    color: "black"
                    elide: Text.ElideRight
                }
                // The farmer tells plots apart by the province: the crop gives way first.
                Row {
                    objectName: "rowSubtitle"
                    width: parent.width
                    readonly property string text: rowModel.subtitle
                    Text {
                        objectName: "rowCrop"
                        width: Math.min(implicitWidth, parent.width - province.width)
                        text: rowModel.crop
                        font: TextStyle.font("body")
                        color: Theme.secondaryText
                        elide: Text.ElideRight
                    }
                    Text {
                        id: province
                        objectName: "rowProvince"
                        width: Math.min(implicitWidth, parent.width)
                        text: " · " + rowModel.province
                        font: TextStyle.font("body")
                        color: Theme.secondaryText
                        elide: Text.ElideRight
                    }
                }
                Text {
                    objectName: "rowDate"
                    width: parent.width
                    text: rowModel.dateText
                    font: TextStyle.font("caption")
                    color: Theme.secondaryText
                    elide: Text.ElideRight
                }
            }

            Column {
                id: score
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "rowConfidence"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: rowModel.confidenceText
                    font: TextStyle.font("headline", Font.Bold, true)
                    color: Theme.forest
                }
                Text {
                    objectName: "rowSeverity"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: rowModel.severityText
                    font: TextStyle.font("caption2", Font.Bold)
                    color: Theme.secondaryText
                }
            }
        }
    }
}

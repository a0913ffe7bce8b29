pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Brotela

// One photo waiting for its diagnosis, as a white card like a history entry: the photo, what
// it is and when it was taken, why it waits, and "Enviar ahora" and "Descartar". Discarding
// asks first, in the card itself, since the photo cannot come back.
Item {
    id: row
    objectName: "pendingRow"

    required property string pendingId
    required property var photoRecord
    required property string title
    required property string subtitle
    required property string dateText
    required property string failure
    required property bool refused
    required property bool sending
    // Asking whether to throw the photo away.
    property bool confirming: false

    signal sendNow()
    signal discard()

    implicitWidth: 350
    implicitHeight: content.implicitHeight + 28
    Accessible.role: Accessible.Grouping
    Accessible.name: row.title + ", " + row.subtitle + ", " + row.dateText
    Accessible.ignored: !row.visible

    RecordRowModel {
        id: photoModel
        record: row.photoRecord
        thumbnails: ThumbnailCache
        thumbnailPixels: Math.ceil(72 * Screen.devicePixelRatio)
    }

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
        border.color: Theme.gold
        border.width: 2
    }

    Column {
        id: content
        x: 14
        y: 14
        width: row.width - 28
        spacing: 12

        Row {
            width: parent.width
            spacing: 14

            Item {
                id: thumbnail
                objectName: "pendingThumbnail"
                width: 72
                height: 72

                PhotoView {
                    anchors.fill: parent
                    cornerRadius: 18
                    visible: photoModel.thumbnailState === RecordRowModel.Photo
                    image: photoModel.thumbnail
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 18
                    visible: photoModel.thumbnailState === RecordRowModel.Loading
                    color: Theme.cream
                }
                LogoView {
                    size: 72
                    visible: photoModel.thumbnailState === RecordRowModel.Logo
                }
                // Waiting: a small clock over the photo's corner.
                Rectangle {
                    anchors { right: parent.right; bottom: parent.bottom; margins: -4 }
                    width: 26
                    height: 26
                    radius: 13
                    color: Theme.gold
                    Icon {
                        anchors.centerIn: parent
                        name: row.sending ? "icloud.and.arrow.up.fill" : "clock.fill"
                        size: 15
                        color: Theme.deepForest
                    }
                }
            }

            Column {
                width: parent.width - thumbnail.width - parent.spacing
                spacing: 4
                Text {
                    objectName: "pendingTitle"
                    width: parent.width
                    text: row.title
                    font: TextStyle.font("headline")
                    color: "black"
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: row.subtitle
                    font: TextStyle.font("body")
                    color: Theme.secondaryText
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: row.dateText
                    font: TextStyle.font("caption")
                    color: Theme.secondaryText
                    elide: Text.ElideRight
                }
            }
        }

        Text {
            objectName: "pendingFailure"
            width: parent.width
            visible: text !== "" && !row.confirming
            text: row.failure
            wrapMode: Text.Wrap
            font: TextStyle.font("footnote")
            color: row.refused ? Theme.red : Theme.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }

        Text {
            objectName: "discardQuestion"
            width: parent.width
            visible: row.confirming
            text: "¿Descartar esta foto? No se podrá recuperar."
            wrapMode: Text.Wrap
            font: TextStyle.font("subheadline", Font.Bold)
            color: "black"
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            Accessible.ignored: !visible
        }

        Row {
            spacing: 10
            visible: !row.confirming
            RowButton {
                objectName: "sendNowButton"
                text: "Enviar ahora"
                prominent: true
                enabled: !row.sending
                onClicked: row.sendNow()
            }
            RowButton {
                objectName: "discardButton"
                text: "Descartar"
                onClicked: row.confirming = true
            }
        }
        Row {
            spacing: 10
            visible: row.confirming
            RowButton {
                objectName: "confirmDiscardButton"
                text: "Sí, descartar"
                prominent: true
                danger: true
                onClicked: {
                    row.confirming = false
                    row.discard()
                }
            }
            RowButton {
                objectName: "keepButton"
                text: "Conservar"
                onClicked: row.confirming = false
            }
        }
    }

    // A 44-point-high button of the card.
    component RowButton: T.AbstractButton {
        id: button
        property bool prominent: false
        property bool danger: false
        implicitHeight: 44
        implicitWidth: implicitContentWidth + 32
        opacity: enabled ? 1 : 0.45
        Accessible.role: Accessible.Button
        Accessible.name: text
        // The card's buttons come and go as it asks before discarding.
        Accessible.ignored: !visible
        background: Rectangle {
            radius: 12
            color: button.prominent ? (button.danger ? Theme.red : Theme.forest) : Qt.rgba(0.47, 0.47, 0.5, 0.12)
        }
        contentItem: Text {
            text: button.text
            font: TextStyle.font("subheadline", Font.Bold)
            color: button.prominent ? "white" : (button.danger ? Theme.red : Theme.forest)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}

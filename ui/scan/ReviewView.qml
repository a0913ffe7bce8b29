import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brotela

// The review sheet: the cropped photo, large, with "Repetir" to drop it and "Analizar" to send
// it.
Item {
    id: review
    objectName: "reviewView"

    // The photo under review (a QImage the scan screen holds).
    property var image
    // The organ's label, as the scan screen shows it.
    property string organLabel
    // The window's bottom safe area: the buttons stay above it.
    property real bottomInset: SafeArea.bottom

    signal retake()
    signal analyze()

    Rectangle {
        anchors.fill: parent
        color: Theme.cream
    }

    // The column keeps its own spacing between every item, the photo included, and sits in the
    // middle of the sheet; the space it does not need goes above and below it.
    ColumnLayout {
        id: column
        readonly property real roomHeight: review.height - 44 - review.bottomInset
        anchors { left: parent.left; right: parent.right; margins: 22 }
        y: 22 + Math.max(0, (roomHeight - implicitHeight) / 2)
        spacing: 18

        Text {
            id: title
            Layout.alignment: Qt.AlignHCenter
            text: "Revisar foto"
            font: TextStyle.font("title", Font.Bold, true)
            color: Theme.forest
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            id: subtitle
            objectName: "reviewHint"
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: review.organLabel + " · Comprueba que los síntomas se vean claros"
            font: TextStyle.font("body")
            color: Theme.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // The largest 4 : 5 frame the width and the height left allow.
        Item {
            id: photoSpace
            readonly property real heightLeft: column.roomHeight - title.implicitHeight - subtitle.implicitHeight
                                               - buttons.implicitHeight - 3 * column.spacing
            Layout.fillWidth: true
            Layout.preferredHeight: photoFrame.height

            Item {
                id: photoFrame
                objectName: "reviewPhoto"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.max(0, Math.min(photoSpace.width, photoSpace.heightLeft * 0.8))
                height: width / 0.8

                Shadow {
                    anchors.fill: parent
                    color: Qt.rgba(0, 0, 0, 0.25)
                    radius: 20
                    verticalOffset: 12
                    cornerRadius: 30
                }

                PhotoView {
                    anchors.fill: parent
                    image: review.image
                    cornerRadius: 30
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Foto para revisar"
                }
            }
        }

        Row {
            id: buttons
            Layout.alignment: Qt.AlignHCenter
            spacing: 12

            Button {
                id: retakeButton
                objectName: "retakeButton"
                text: "Repetir"
                Accessible.role: Accessible.Button
                Accessible.name: text
                onClicked: review.retake()
                leftPadding: 20; rightPadding: 20; topPadding: 14; bottomPadding: 14
                contentItem: Text {
                    text: retakeButton.text
                    font: TextStyle.font("body", Font.DemiBold)
                    color: Theme.forest
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 12
                    color: Qt.rgba(Theme.forest.r, Theme.forest.g, Theme.forest.b, retakeButton.down ? 0.25 : 0.15)
                }
            }

            Button {
                id: analyzeButton
                objectName: "analyzeButton"
                text: "Analizar"
                Accessible.role: Accessible.Button
                Accessible.name: text
                onClicked: review.analyze()
                leftPadding: 20; rightPadding: 20; topPadding: 14; bottomPadding: 14
                contentItem: Text {
                    text: analyzeButton.text
                    font: TextStyle.font("body", Font.DemiBold)
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 12
                    color: analyzeButton.down ? Qt.darker(Theme.forest, 1.2) : Theme.forest
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brotela

// The result screen: one diagnosis in full under a photo header, its metrics and cards, the
// reading controls, the applied mark and the way to the assistant. A page of a navigation
// stack; record is the DiagnosisRecord to show.
Item {
    id: page
    objectName: "resultView"

    property var record
    readonly property string title: "Resultado"
    // Its bar is the same cream wherever the page is pushed (the home's stack is dark green).
    readonly property color pageBackground: Theme.cream
    readonly property alias model: vm

    signal appeared()
    signal disappeared()

    onAppeared: {
        vm.appeared()
        for (let i = 0; i < metricRepeater.count; ++i)
            metricRepeater.itemAt(i).countUp()
    }
    onDisappeared: vm.disappeared()

    ResultViewModel {
        id: vm
        state: AppState
        services: Services
        record: page.record
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.cream
    }

    Flickable {
        id: scroll
        objectName: "resultScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator { active: true }

        ColumnLayout {
            id: content
            x: 20
            y: 20
            width: scroll.width - 40
            spacing: 18

            // Header: the photo, a shade towards the bottom and the caption on it.
            Item {
                id: header
                objectName: "resultHeader"
                Layout.fillWidth: true
                Layout.preferredHeight: 300

                Shadow {
                    anchors.fill: parent
                    color: Qt.rgba(0, 0, 0, 0.25)
                    radius: 20
                    cornerRadius: 30
                    verticalOffset: 12
                }

                // Photo, shade and caption drawn in one layer whose corners are cut round.
                Item {
                    anchors.fill: parent
                    layer.enabled: true

                    Rectangle {
                        anchors.fill: parent
                        color: Theme.deepForest
                    }

                    PhotoView {
                        objectName: "headerPhoto"
                        anchors.fill: parent
                        image: vm.headerImage
                        readonly property bool fallback: vm.headerIsFallback
                    }

                    Rectangle {
                        anchors.fill: parent
                        gradient: Gradient {
                            GradientStop { position: 0.5; color: Qt.rgba(Theme.deepForest.r, Theme.deepForest.g, Theme.deepForest.b, 0) }
                            GradientStop { position: 1.0; color: Qt.rgba(Theme.deepForest.r, Theme.deepForest.g, Theme.deepForest.b, 0.85) }
                        }
                    }

                    Column {
                        id: caption
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 20 }
                        spacing: 4
                        // The photo keeps at least this much of its top in view above the title.
                        readonly property real photoBand: 110

                        // A long condition first takes fewer lines of smaller type, down to
                        // 22 points, and past that is cut short with an ellipsis.
                        Text {
                            objectName: "resultTitle"
                            width: parent.width
                            // All the height the photo's band leaves; the text sits at its foot.
                            height: header.height - caption.photoBand - 2 * 20 - caption.spacing - subtitle.height
                            text: vm.title
                            // Backend texts are shown as written, never as markup.
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: TextStyle.system(34, TextStyle.weightNamed("heavy"), true)
                            fontSizeMode: Text.Fit
                            minimumPixelSize: 22
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignBottom
                            color: "white"
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }

                        Text {
                            id: subtitle
                            objectName: "resultSubtitle"
                            width: parent.width
                            text: vm.subtitle
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: TextStyle.font("subheadline", Font.Bold)
                            color: Qt.rgba(1, 1, 1, 0.9)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }

                    CornerCut {
                        objectName: "headerCorners"
                        anchors.fill: parent
                        radius: 30
                    }
                }
            }

            // Metric row: the count-up tiles, then the severity tile; they share the width.
            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                Repeater {
                    id: metricRepeater
                    model: vm.metrics
                    delegate: AnimatedMetric {
                        required property var modelData
                        required property int index
                        objectName: "metric" + index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignVCenter
                        title: modelData.title
                        value: modelData.value
                        suffix: modelData.suffix
                    }
                }

                MetricTile {
                    id: severityTile
                    objectName: "severityTile"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignVCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Severidad: " + vm.severityLabel

                    Text {
                        objectName: "severityLabel"
                        anchors.horizontalCenter: parent.horizontalCenter
                        // "Moderada" in the heavy serif is wider than a third of a phone: the
                        // word shrinks to its tile rather than spill over the tile's edge.
                        width: Math.min(implicitWidth, severityTile.width - 16)
                        horizontalAlignment: Text.AlignHCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 14
                        text: vm.severityLabel
                        textFormat: Text.PlainText
                        font: TextStyle.system(24, TextStyle.weightNamed("heavy"), true)
                        color: Theme.forest
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Severidad"
                        font: TextStyle.font("caption", Font.Bold)
                        color: Theme.secondaryText
                    }
                }
            }

            Repeater {
                objectName: "sectionRepeater"
                model: vm.sections
                delegate: Item {
                    id: card
                    required property var modelData
                    required property int index
                    objectName: "section" + index
                    readonly property string title: modelData.title
                    readonly property string body: modelData.body
                    Layout.fillWidth: true
                    implicitHeight: cardColumn.implicitHeight + 36
                    Accessible.role: Accessible.Grouping
                    Accessible.name: title

                    Shadow {
                        anchors.fill: parent
                        color: Qt.rgba(0, 0, 0, 0.07)
                        radius: 10
                        cornerRadius: 24
                        verticalOffset: 5
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: 24
                        color: "white"
                    }

                    Column {
                        id: cardColumn
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 18 }
                        spacing: 8

                        Text {
                            width: parent.width
                            text: card.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: TextStyle.font("title3", Font.Bold)
                            color: Theme.forest
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }

                        Text {
                            width: parent.width
                            text: card.body
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: TextStyle.font("body")
                            color: "black"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }
            }

            // Reading aloud.
            Row {
                spacing: 8

                BorderedButton {
                    objectName: "listenButton"
                    text: "Escuchar"
                    symbol: "speaker.wave.2.fill"
                    onClicked: vm.listen()
                }
                BorderedButton {
                    objectName: "pauseButton"
                    text: "Pausar"
                    symbol: "pause.fill"
                    onClicked: vm.pause()
                }
                BorderedButton {
                    objectName: "repeatButton"
                    text: "Repetir"
                    symbol: "arrow.counterclockwise"
                    onClicked: vm.repeat()
                }
            }

            BorderedButton {
                objectName: "appliedButton"
                text: vm.appliedTitle
                prominent: true
                tint: Theme.forest
                onClicked: vm.toggleApplied()
            }

            // The diagnosis as a picture to send: saved into the pictures and copied.
            Column {
                Layout.fillWidth: true
                spacing: 6
                BorderedButton {
                    objectName: "shareButton"
                    text: "Compartir"
                    symbol: "square.and.arrow.up"
                    tint: Theme.forest
                    enabled: !vm.sharing
                    onClicked: vm.share()
                }
                Text {
                    objectName: "shareStatus"
                    width: parent.width
                    visible: text !== ""
                    text: vm.shareStatus
                    wrapMode: Text.Wrap
                    font: TextStyle.font("footnote")
                    color: Theme.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            Pressable {
                id: assistantButton
                objectName: "assistantButton"
                Layout.fillWidth: true
                implicitHeight: assistantButton.implicitContentHeight + 32
                text: "Preguntar a la asistente"
                Accessible.name: text
                onClicked: vm.openAssistant()

                background: Rectangle {
                    radius: 18
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Theme.gold }
                        GradientStop { position: 1; color: Theme.orange }
                    }
                }

                contentItem: Item {
                    implicitHeight: children[0].implicitHeight

                    Row {
                        anchors.centerIn: parent
                        spacing: 6

                        Icon {
                            name: "sparkles"
                            size: 17
                            color: Theme.deepForest
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: assistantButton.text
                            font: TextStyle.font("headline")
                            color: Theme.deepForest
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }

            Text {
                objectName: "disclaimer"
                Layout.fillWidth: true
                text: "Diagnóstico orientativo. Ante daños graves, confirma con un técnico agrícola."
                wrapMode: Text.Wrap
                font: TextStyle.font("footnote")
                color: Theme.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Item {
                Layout.fillWidth: true
                Layout.minimumHeight: 90
                implicitHeight: 90
            }
        }
    }

    // The assistant about this diagnosis, over the whole window with the result underneath.
    Sheet {
        id: assistantSheet
        objectName: "resultAssistantSheet"
        parent: page.Window.window ? page.Window.window.contentItem : page
        open: vm.showAssistant
        background: Theme.cream
        onDismissed: vm.showAssistant = false
        contentComponent: Component {
            AssistantView {
                // A sheet builds this component in its own context, so it reaches the screen by id: Qt 6.4 refuses a bound component there.
                // qmllint disable unqualified
                diagnosis: vm.diagnosis
                onCloseRequested: vm.showAssistant = false
                // qmllint enable unqualified
            }
        }
    }
}

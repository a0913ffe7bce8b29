import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brotela

// The scan tab: the live camera (or the cacao picture without permission) under the mode and
// organ chips, the viewfinder frame, the guide, the message box and the shutter; the review
// sheet, the scanning overlay and the result sheet of one analysis.
Item {
    id: screen

    // The scan mode's raw value, bound both ways to the root state.
    property string mode
    // The window's safe areas: backgrounds reach under them, the controls stay inside.
    property real topInset: SafeArea.top
    property real bottomInset: SafeArea.bottom
    readonly property ScanViewModel model: vm
    readonly property PhotoPickerViewModel photoPicker: pickerModel
    readonly property var modes: ["Diagnosticar", "Identificar"]
    readonly property var organs: ["leaf", "fruit", "stem", "whole"]
    readonly property bool reduceMotion: Accessibility.reduceMotion
    // A sheet (the review or the result) lies over the screen's controls.
    readonly property bool controlsCovered: reviewSheet.presented || resultSheet.presented

    signal appeared()
    signal disappeared()
    onAppeared: vm.appeared()
    onDisappeared: vm.disappeared()
    // Made in a window, being made is coming into view, for containers that never report it;
    // made ahead, outside any window (the root's tabs), it waits to be told. Repeats do nothing.
    Component.onCompleted: if (screen.Window.window) vm.appeared()

    ScanViewModel {
        id: vm
        state: AppState
        services: Services
        mode: screen.mode
    }

    // Layers 1 to 3: black, the camera or the picture, the gradient; the frosted controls blur
    // this.
    Item {
        id: backdrop
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            color: "black"
        }

        CameraPreview {
            id: preview
            objectName: "cameraPreview"
            anchors.fill: parent
            visible: vm.camera !== null && vm.camera.authorized
            camera: visible ? vm.camera : null
            Accessible.role: Accessible.Graphic
            Accessible.name: "Vista de la cámara"

            TapHandler {
                onTapped: (point) => vm.camera.focus(point.position, Qt.size(preview.width, preview.height))
            }
        }

        Item {
            objectName: "heroCacao"
            anchors.fill: parent
            visible: !preview.visible

            Image {
                anchors.fill: parent
                source: "qrc:/images/HeroCacao.jpg"
                fillMode: Image.PreserveAspectCrop
                // Decoded at the size it is shown at, not its full 1290 x 2796.
                sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
                asynchronous: true
                Accessible.ignored: true
            }
            Rectangle {
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.45)
            }
        }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.55) }
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.65) }
            }
        }
    }

    // Layer 4: the controls.
    ColumnLayout {
        id: controls
        anchors {
            fill: parent
            topMargin: screen.topInset + controls.margin
            bottomMargin: screen.bottomInset + controls.margin
            leftMargin: 20
            rightMargin: 20
        }
        spacing: controls.gapSpacing

        // The frame keeps its 300 × 375. When the column is short of room (a message showing),
        // the gaps between its items close up first, down to 4 points, then its top and bottom
        // margins, down to 8; only on a screen shorter still does the frame give up height
        // (keeping 4 : 5) so that the shutter stays on screen.
        readonly property int gaps: messageBox.visible ? 7 : 6
        readonly property real itemsHeight: topBar.implicitHeight + modeChips.implicitHeight + organRow.implicitHeight
                                            + guide.implicitHeight + bottomBar.implicitHeight
                                            + (messageBox.visible ? messageBox.implicitHeight : 0)
        readonly property real room: screen.height - screen.topInset - screen.bottomInset
        readonly property real shortfall: Math.max(0, itemsHeight + 375 + gaps * 14 + 40 - room)
        readonly property real gapSpacing: Math.max(4, 14 - shortfall / gaps)
        readonly property real marginShortfall: Math.max(0, shortfall - gaps * (14 - gapSpacing))
        readonly property real margin: Math.max(8, 20 - marginShortfall / 2)
        readonly property real frameHeight: Math.max(0, 375 - Math.max(0, marginShortfall - 2 * (20 - margin)))

        RowLayout {
            id: topBar
            Layout.fillWidth: true
            spacing: 8

            LogoView {
                size: 40
                Accessible.role: Accessible.Graphic
                Accessible.name: "Brotela"
            }
            Text {
                objectName: "scanTitle"
                text: vm.mode
                font: TextStyle.font("title2", Font.Bold)
                color: "white"
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                id: torch
                objectName: "torchButton"
                implicitWidth: torch.implicitContentWidth + 24
                implicitHeight: implicitWidth
                Accessible.role: Accessible.Button
                Accessible.name: vm.camera && vm.camera.torchOn ? "Apagar linterna" : "Encender linterna"
                onClicked: vm.camera.toggleTorch()
                background: FrostedMaterial {
                    backdrop: backdrop
                    radius: width / 2
                }
                contentItem: Icon {
                    name: vm.camera && vm.camera.torchOn ? "bolt.fill" : "bolt.slash.fill"
                    color: "white"
                }
            }
        }

        // The mode chips on their frosted capsule.
        Item {
            id: modeChips
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: modeRow.implicitWidth + 10
            implicitHeight: modeRow.implicitHeight + 10

            FrostedMaterial {
                anchors.fill: parent
                backdrop: backdrop
                radius: height / 2
            }
            ChoiceChips {
                id: modeRow
                x: 5
                y: 5
                spacing: 6
                choices: screen.modes
                chosen: vm.mode
                namePrefix: "modeChip_"
                horizontalInset: 18
                verticalInset: 10
                chosenFill: Theme.gold
                otherFill: Qt.rgba(0, 0, 0, 0.4)
                chosenText: Theme.deepForest
                fillDuration: Motion.springDuration(0.5, 1.0)
                fillEasing: Easing.OutCubic
                onPicked: (choice) => screen.mode = choice
            }
        }

        ChoiceChips {
            id: organRow
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            choices: screen.organs
            labels: screen.organs.map(organ => vm.labelOf(organ))
            chosen: vm.organ
            namePrefix: "organChip_"
            chosenFill: Theme.leaf
            otherFill: Qt.rgba(0, 0, 0, 0.45)
            fillDuration: 350
            fillEasing: Easing.InOutQuad
            chosenScale: 1.06
            onPicked: (choice) => vm.organ = choice
        }

        Item { Layout.fillHeight: true }

        FrameOverlay {
            objectName: "viewfinder"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 0.8 * controls.frameHeight
            Layout.preferredHeight: controls.frameHeight
        }

        Chip {
            id: guide
            objectName: "guide"
            Layout.alignment: Qt.AlignHCenter
            text: vm.guide
            labelFont: TextStyle.font("headline")
            horizontalInset: 16
            backdrop: backdrop
            interactive: false
        }

        Rectangle {
            id: messageBox
            objectName: "messageBox"
            visible: vm.message !== ""
            Layout.fillWidth: true
            implicitHeight: messageText.implicitHeight + 32
            radius: 16
            color: Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, 0.8)
            Text {
                id: messageText
                objectName: "message"
                anchors { fill: parent; margins: 16 }
                text: vm.message
                font: TextStyle.font("subheadline")
                color: "white"
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
                Accessible.ignored: !visible
            }
        }

        RowLayout {
            id: bottomBar
            Layout.fillWidth: true

            AbstractButton {
                id: gallery
                objectName: "galleryButton"
                implicitWidth: 58
                implicitHeight: 58
                Accessible.role: Accessible.Button
                Accessible.name: "Galería"
                onClicked: pickerModel.present()
                background: FrostedMaterial {
                    backdrop: backdrop
                    radius: 18
                }
                contentItem: Icon {
                    name: "photo.on.rectangle"
                    size: TextStyle.size("title2")
                    color: "white"
                }
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                id: shutter
                objectName: "shutterButton"
                implicitWidth: 86
                implicitHeight: 86
                Accessible.role: Accessible.Button
                Accessible.name: "Tomar foto"
                onClicked: vm.shutter()
                background: null
                contentItem: Item {
                    objectName: "shutterFace"
                    scale: vm.shutterFlash ? 0.9 : 1.0

                    // A 5-point ring centred on the 86-point circle.
                    Rectangle {
                        anchors.centerIn: parent
                        width: 91
                        height: 91
                        radius: width / 2
                        color: "transparent"
                        border.color: "white"
                        border.width: 5
                    }
                    Shadow {
                        anchors.centerIn: parent
                        width: 68
                        height: 68
                        color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.6)
                        radius: 16
                        verticalOffset: 6
                        cornerRadius: 34
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: 68
                        height: 68
                        radius: 34
                        gradient: Gradient {
                            GradientStop { position: 0; color: Theme.gold }
                            GradientStop { position: 1; color: Theme.orange }
                        }
                    }
                    Icon {
                        anchors.centerIn: parent
                        name: "leaf.fill"
                        size: TextStyle.size("title2")
                        color: Theme.deepForest
                    }
                }
            }
            Item { Layout.fillWidth: true }
            Item { implicitWidth: 58; implicitHeight: 58 }
        }
    }

    // Layer 5: the shutter's flash.
    Rectangle {
        objectName: "shutterFlash"
        anchors.fill: parent
        visible: vm.shutterFlash
        color: Qt.rgba(1, 1, 1, 0.85)
    }

    PhotoPickerViewModel {
        id: pickerModel
        onPicked: (photo) => vm.pickerItem = photo
    }

    PhotoPickerSheet {
        id: pickerSheet
        objectName: "photoPicker"
        picker: pickerModel
        bottomInset: screen.bottomInset
    }

    Sheet {
        id: reviewSheet
        objectName: "reviewSheet"
        // One presentation per photo: a new photo is a new review.
        item: vm.hasCaptured ? vm.reviewId : undefined
        background: Theme.cream
        onDismissed: vm.retake()
        contentComponent: Component {
            ReviewView {}
        }
    }
    // The review shown, given what it shows from here, where the view model is in reach.
    readonly property ReviewView review: reviewSheet.contentItem as ReviewView
    // The photo this presentation was made for, taken once: "Analizar" lets the screen's copy
    // go at once, and the sheet must not slide away empty.
    onReviewChanged: if (review) review.image = vm.captured
    Binding {
        target: screen.review
        when: screen.review !== null
        property: "organLabel"
        value: vm.organLabel
    }
    Binding {
        target: screen.review
        when: screen.review !== null
        property: "bottomInset"
        value: screen.bottomInset
    }
    Connections {
        target: screen.review
        function onRetake() { vm.retake() }
        function onAnalyze() { vm.analyze() }
    }

    Sheet {
        id: resultSheet
        objectName: "resultSheet"
        item: vm.hasResult ? vm.resultId : undefined
        onDismissed: vm.dismissResult()
        contentComponent: Component {
            NavigationStack {
                id: resultStack
                background: Theme.cream
                // The record this presentation was made for, kept while the sheet slides away.
                property var record
                // A sheet builds this component in its own context, so it reaches the screen by id: Qt 6.4 refuses a bound component there.
                // qmllint disable unqualified
                Component.onCompleted: record = vm.result
                initialItem: Component {
                    ResultView { record: resultStack.record }
                }
                // qmllint enable unqualified
            }
        }
    }

    // Layer 6: the scanning overlay, in front of the screen; the review sheet it follows slides
    // away over it. Its state is fresh each time it shows.
    Loader {
        id: overlayLoader
        objectName: "overlayLoader"
        anchors.fill: parent
        active: vm.analyzing
        sourceComponent: ScanOverlayView {}
    }
    // The overlay shown, given what it shows from here, where the view model is in reach.
    readonly property ScanOverlayView overlay: overlayLoader.item as ScanOverlayView
    Binding {
        target: screen.overlay
        when: screen.overlay !== null
        property: "image"
        value: vm.analyzingImage
    }
    Binding {
        target: screen.overlay
        when: screen.overlay !== null
        property: "uploadProgress"
        value: vm.uploadProgress
    }
    Connections {
        target: screen.overlay
        function onCancelRequested() { vm.cancelAnalysis() }
    }

    // The controls under the overlay cannot be tapped while it is up; a screen reader does not
    // reach them either.
    AccessibleCover {
        above: overlayLoader
        active: vm.analyzing
    }
}

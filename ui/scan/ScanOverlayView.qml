pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brotela

// The overlay while a photo is analysed: the photo on a tilted card with grid, still gold
// particles and a sweeping gold laser, above three steps that tick forward on a timer. The
// steps are a timed show, not a report of real progress; the bar under them is: how much of
// the photo has gone out. "Cancelar" is there from the first frame, so no wait traps the farmer.
Item {
    id: overlay
    objectName: "scanOverlay"

    // The photo being analysed (a QImage the scan screen holds).
    property var image
    // How much of the photo has been sent, 0 to 1.
    property real uploadProgress: 0
    // The farmer tapped "Cancelar".
    signal cancelRequested()
    property bool reduceMotion: Accessibility.reduceMotion
    // 0 puts the laser at the top of the card, 1 at the bottom.
    property real laser: 0
    // The current step; steps.length once all are done.
    property int step: 0
    readonly property var steps: ["Analizando imagen", "Detectando hojas", "Identificando síntomas"]
    readonly property real tilt: reduceMotion ? 0 : 6
    readonly property bool sweeping: sweep.running
    readonly property alias stepTimer: stepTimer

    function tick() {
        if (step < steps.length)
            step += 1
    }

    Accessible.role: Accessible.Animation
    Accessible.name: "Analizando"

    // Nothing under the overlay takes a tap while it is up.
    MouseArea { anchors.fill: parent }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(Theme.deepForest.r, Theme.deepForest.g, Theme.deepForest.b, 0.92)
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, implicitWidth)
        spacing: 22

        FloatingLeaf {
            anchors.horizontalCenter: parent.horizontalCenter
            reduceMotion: overlay.reduceMotion
        }

        Item {
            id: card
            objectName: "scanCard"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 270
            height: 338

            transform: Rotation {
                objectName: "cardTilt"
                origin.x: card.width / 2
                origin.y: card.height / 2
                axis { x: 1; y: 0.4; z: 0 }
                angle: overlay.tilt
            }

            PhotoView {
                id: photo
                anchors.fill: parent
                cornerRadius: 28
                Binding on image {
                    when: overlay.image !== undefined
                    value: overlay.image
                }
            }

            ScanGrid {
                anchors.fill: parent
                cornerRadius: 28
            }

            ScanParticles {
                objectName: "particles"
                anchors.fill: parent
                color: Theme.gold
            }

            Item {
                id: laserLine
                objectName: "laser"
                width: card.width
                height: 5
                x: 0
                y: (card.height - height) / 2 + overlay.laser * 320 - 160

                // The glow is laid under the line it surrounds, and holds the line once more.
                GlowLine {
                    objectName: "laserGlow"
                    anchors { fill: parent; margins: -extent }
                    color: Theme.gold
                    radius: 12
                    cornerRadius: laserShape.radius
                }

                Rectangle {
                    id: laserShape
                    anchors.fill: parent
                    radius: 3
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0) }
                        GradientStop { position: 0.5; color: Theme.gold }
                        GradientStop { position: 1; color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0) }
                    }
                }
            }

            FrameOverlay {
                anchors.fill: parent
            }
        }

        Column {
            id: stepList
            objectName: "stepList"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10

            Repeater {
                model: overlay.steps.length

                Row {
                    id: stepRow
                    objectName: "stepRow" + index
                    required property int index
                    readonly property bool done: index < overlay.step
                    readonly property bool current: index === overlay.step
                    spacing: 10
                    opacity: index > overlay.step ? 0.55 : 1
                    Behavior on opacity {
                        enabled: !overlay.reduceMotion
                        NumberAnimation { duration: 350; easing.type: Easing.InOutQuad }
                    }
                    Accessible.role: Accessible.StaticText
                    Accessible.name: overlay.steps[index] + (done ? ", hecho" : "")

                    Icon {
                        objectName: "stepIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        name: stepRow.done ? "checkmark.circle.fill" : "circle"
                        color: stepRow.done ? Theme.mint : Qt.rgba(1, 1, 1, 0.5)
                    }
                    Text {
                        objectName: "stepText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: overlay.steps[stepRow.index]
                        color: "white"
                        font: TextStyle.font("body", stepRow.current ? Font.Bold : Font.Normal)
                    }
                }
            }
        }

        // The upload's progress: a thin track that fills while the photo goes out, then says
        // the service is thinking.
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6

            Rectangle {
                id: progressTrack
                objectName: "uploadProgress"
                width: 220
                height: 6
                radius: 3
                color: Qt.rgba(1, 1, 1, 0.2)
                Accessible.role: Accessible.ProgressBar
                Accessible.name: progressText.text

                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, overlay.uploadProgress))
                    height: parent.height
                    radius: parent.radius
                    color: Theme.mint
                }
            }
            Text {
                id: progressText
                objectName: "uploadProgressText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: overlay.uploadProgress >= 1 ? "Foto enviada, esperando el diagnóstico"
                    : overlay.uploadProgress > 0 ? "Enviando foto " + Math.round(100 * overlay.uploadProgress) + " %"
                    : "Enviando foto…"
                color: Qt.rgba(1, 1, 1, 0.8)
                font: TextStyle.font("footnote")
                Accessible.ignored: true
            }
        }

        AbstractButton {
            id: cancelButton
            objectName: "cancelAnalysis"
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: Math.max(160, implicitContentWidth + 48)
            implicitHeight: Math.max(48, implicitContentHeight + 24)
            Accessible.role: Accessible.Button
            Accessible.name: "Cancelar"
            Accessible.description: "Detiene el análisis y guarda la foto para enviarla más tarde"
            onClicked: overlay.cancelRequested()
            background: Rectangle {
                radius: height / 2
                color: cancelButton.down ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(1, 1, 1, 0.16)
                border.color: Qt.rgba(1, 1, 1, 0.55)
                border.width: 1
            }
            contentItem: Text {
                text: "Cancelar"
                font: TextStyle.font("headline")
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    Timer {
        id: stepTimer
        interval: 1400
        repeat: true
        running: overlay.visible
        onTriggered: overlay.tick()
    }

    // Ease in and out each way, for ever, on the platform's ease-in-out curve.
    SequentialAnimation {
        id: sweep
        loops: Animation.Infinite
        NumberAnimation {
            target: overlay; property: "laser"; from: 0; to: 1; duration: 1600
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
        NumberAnimation {
            target: overlay; property: "laser"; from: 1; to: 0; duration: 1600
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }

    Component.onCompleted: {
        if (reduceMotion)
            step = steps.length
        else
            sweep.start()
    }
    onReduceMotionChanged: {
        if (reduceMotion) {
            sweep.stop()
            laser = 0
            step = steps.length
        }
    }
}

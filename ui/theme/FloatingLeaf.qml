import QtQuick
import Brotela

// The decorative leaf of empty and waiting states: a mint glow with a gradient leaf that swings
// in 3-D and bobs, 2.6 s each way, for ever; still in its resting pose under reduce motion.
Item {
    id: floating

    property bool reduceMotion: Accessibility.reduceMotion
    property bool animate: false
    // 0 is the resting pose (animate false), 1 the other end of the swing.
    property real phase: 0
    readonly property real angle: -24 + 48 * phase
    readonly property real verticalOffset: 8 - 16 * phase
    readonly property bool swinging: swing.running

    implicitWidth: 92
    implicitHeight: 92

    // The phone's blur radius works as the Gaussian's deviation.
    Shadow {
        objectName: "glow"
        anchors.centerIn: parent
        width: 92
        height: 92
        radius: 6
        cornerRadius: 46
        color: Qt.rgba(Theme.mint.r, Theme.mint.g, Theme.mint.b, 0.25)
    }

    Item {
        id: leaf
        objectName: "leaf"
        anchors.centerIn: parent
        width: 58
        height: 58

        transform: [
            Rotation {
                objectName: "leafRotation"
                origin.x: leaf.width / 2
                origin.y: leaf.height / 2
                axis { x: 0.25; y: 1; z: 0 }
                angle: floating.angle
            },
            Translate { y: floating.verticalOffset }
        ]

        Icon {
            id: glyph
            anchors.fill: parent
            name: "leaf.fill"
            size: 58
            weight: Font.Bold
            visible: false
        }

        // The leaf's own shadow, as soft as its radius asks.
        TextShadow {
            objectName: "leafShadow"
            anchors { fill: parent; margins: -extent }
            text: glyph.text
            font: glyph.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Qt.rgba(0, 0, 0, 0.35)
            deviation: 12
            verticalOffset: 8
        }

        GradientText {
            objectName: "leafFill"
            anchors.fill: parent
            text: glyph.text
            font: glyph.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            topColor: Theme.mint
            bottomColor: Theme.leaf
        }
    }

    // Ease in and out each way, on the platform's ease-in-out curve.
    SequentialAnimation {
        id: swing
        loops: Animation.Infinite
        NumberAnimation {
            target: floating; property: "phase"; from: 0; to: 1; duration: 2600
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
        NumberAnimation {
            target: floating; property: "phase"; from: 1; to: 0; duration: 2600
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }

    function rest() {
        swing.stop()
        animate = false
        phase = 0
    }

    Component.onCompleted: {
        if (!reduceMotion) {
            animate = true
            swing.start()
        }
    }
    onReduceMotionChanged: if (reduceMotion) rest()
}

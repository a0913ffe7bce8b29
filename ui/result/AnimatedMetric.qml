pragma ComponentBehavior: Bound

import QtQuick
import Brotela

// A count-up number tile: when it comes into view the number runs from where it stands (0 for
// a new tile) to value with an ease-out over 1.1 s, each changed digit rolling upwards; under
// reduce motion it shows value at once. A tile that is shown again keeps its number.
MetricTile {
    id: metric

    property string title
    property int value: 0
    property string suffix
    // The number the tile has settled on; the text follows it through `counting`.
    property int shown: 0
    property bool reduceMotion: Accessibility.reduceMotion
    property real counting: 0
    // Where the running count-up started and ends, and how far its clock has come (0 to 1).
    property real countFrom: 0
    property real countTo: 0
    property real clock: 1
    // Written as a whole decimal, a minus sign for negatives, no grouping.
    readonly property string number: String(Math.round(counting)) + suffix

    Accessible.role: Accessible.StaticText
    Accessible.name: title + ": " + String(shown) + suffix

    function countUp() {
        // Already there: nothing to roll.
        if (counting === value && !countAnimation.running)
            return
        countAnimation.stop()
        shown = value
        countFrom = counting
        countTo = value
        if (reduceMotion) {
            clock = 1
            counting = value
            return
        }
        clock = 0
        countAnimation.start()
    }

    // The platform's ease-out curve, the cubic Bézier (0, 0) (0.58, 1), at time s of 0 to 1.
    // Qt 6.4's own Bézier easing corrupts memory, so the curve is solved here.
    function easeOut(s) {
        let low = 0
        let high = 1
        for (let i = 0; i < 24; ++i) {
            const t = (low + high) / 2
            const x = 1.74 * t * t * (1 - t) + t * t * t
            if (x < s)
                low = t
            else
                high = t
        }
        const t = (low + high) / 2
        return 3 * t * t - 2 * t * t * t
    }

    onClockChanged: counting = clock >= 1 ? countTo : countFrom + (countTo - countFrom) * easeOut(clock)

    Component.onCompleted: countUp()

    NumberAnimation {
        id: countAnimation
        target: metric
        property: "clock"
        from: 0
        to: 1
        duration: 1100
    }

    Row {
        objectName: "metricNumber"
        anchors.horizontalCenter: parent.horizontalCenter
        readonly property string text: metric.number

        Repeater {
            model: metric.number.length
            delegate: RollingCharacter {
                required property int index
                character: metric.number.charAt(index)
                rolls: !metric.reduceMotion
            }
        }
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: metric.title
        font: TextStyle.font("caption", Font.Bold)
        color: Theme.secondaryText
    }

    // One place of the number: a new character rises from below while the old one leaves
    // upwards, so changing digits roll as they count up.
    component RollingCharacter: Item {
        id: place

        property string character
        property bool rolls: true
        // What the place showed before the latest change, on its way out.
        property string previous
        property string settled
        property real progress: 1

        width: current.implicitWidth
        height: current.implicitHeight
        clip: true

        Component.onCompleted: settled = character
        onCharacterChanged: {
            previous = settled
            settled = character
            if (!rolls) {
                progress = 1
                return
            }
            roll.restart()
        }

        Text {
            id: current
            objectName: "metricDigit"
            y: (1 - place.progress) * place.height
            text: place.character
            font: TextStyle.system(30, TextStyle.weightNamed("heavy"), true)
            color: Theme.forest
        }

        Text {
            y: -place.progress * place.height
            visible: place.progress < 1
            text: place.previous
            font: current.font
            color: Theme.forest
        }

        NumberAnimation { id: roll; target: place; property: "progress"; from: 0; to: 1; duration: 120 }
    }
}

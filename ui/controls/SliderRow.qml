import QtQuick
import QtQuick.Controls
import Brotela

// A row holding a continuous slider from `from` to `to`; label names it for screen readers, as
// the phone's form does. moved(value) reports the farmer's drag, the keys' and a screen
// reader's steps.
FormRow {
    id: row

    property string label
    property real from: 0
    property real to: 1
    property real value: 0
    signal moved(real value)

    Slider {
        id: slider
        objectName: "slider"
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
        from: row.from
        to: row.to
        value: row.value
        // A drag stays continuous (no snapping); the step is what the arrow keys and a screen
        // reader's increase and decrease move by: a twentieth of the range.
        stepSize: (row.to - row.from) / 20
        snapMode: Slider.NoSnap
        height: 40
        // A screen reader reads the range under these names.
        readonly property real minimumValue: from
        readonly property real maximumValue: to
        Accessible.name: row.label
        Accessible.onIncreaseAction: step(1)
        Accessible.onDecreaseAction: step(-1)
        onMoved: row.moved(value)

        function step(direction) {
            if (direction > 0)
                increase()
            else
                decrease()
            row.moved(value)
        }

        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 4
            radius: 2
            color: Qt.rgba(120 / 255, 120 / 255, 128 / 255, 0.2)
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: Theme.blue
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 28
            height: 28
            radius: 14
            color: "white"
            border.color: Qt.rgba(0, 0, 0, 0.08)
        }
    }
}

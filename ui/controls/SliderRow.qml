import QtQuick
import QtQuick.Controls
import Brotela

// A row holding a continuous slider from `from` to `to` (no step); label names it for screen
// readers, as the phone's form does. moved(value) reports the farmer's drag.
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
        stepSize: 0
        height: 40
        Accessible.name: row.label
        onMoved: row.moved(value)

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

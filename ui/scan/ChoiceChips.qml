pragma ComponentBehavior: Bound

import QtQuick
import Brotela

// A row of chips, one per choice, each named namePrefix + its choice and showing its label;
// the chosen one is selected, a screen reader hears the row as radio buttons, and a tap on a
// chip says picked(choice).
Row {
    id: group

    property var choices: []
    // The shown texts, in the order of choices.
    property var labels: choices
    property string chosen
    property string namePrefix
    property color chosenFill
    property color otherFill
    property color chosenText: "white"
    property color otherText: "white"
    property real horizontalInset: 14
    property real verticalInset: 9
    property int fillDuration: 0
    property int fillEasing: Easing.Linear
    // The chosen chip's scale, eased with the fill's duration and easing.
    property real chosenScale: 1

    signal picked(string choice)

    Repeater {
        model: group.choices
        Chip {
            required property string modelData
            required property int index
            objectName: group.namePrefix + modelData
            text: group.labels[index]
            horizontalInset: group.horizontalInset
            verticalInset: group.verticalInset
            choice: true
            selected: group.chosen === modelData
            fill: selected ? group.chosenFill : group.otherFill
            textColor: selected ? group.chosenText : group.otherText
            fillDuration: group.fillDuration
            fillEasing: group.fillEasing
            // The fill shows the choice; a press leaves the chip as it is.
            pressedOpacity: 1
            // Reached by Tab, as the screen's other buttons are.
            focusPolicy: Qt.StrongFocus
            scale: selected ? group.chosenScale : 1.0
            Behavior on scale {
                enabled: group.chosenScale !== 1 && !Accessibility.reduceMotion
                NumberAnimation { duration: group.fillDuration; easing.type: group.fillEasing }
            }
            onClicked: group.picked(modelData)
        }
    }
}

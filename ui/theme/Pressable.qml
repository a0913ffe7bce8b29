import QtQuick
import Brotela

// A button that answers a press as a phone's does: its face dims while held (and shrinks to
// pressedScale when that is below 1), easing back on release; under reduce motion the change
// is immediate. The base of every tappable control of the app.
PlainButton {
    id: control

    property real pressedOpacity: 0.45
    property real pressedScale: 1
    // What the press dims and scales: the whole button unless a caller names its face.
    property Item face: control
    readonly property real pressAmount: down ? 1 : 0

    Accessible.role: Accessible.Button
    // A control that is not drawn is not in a screen reader's way either.
    Accessible.ignored: !visible
    // A screen reader's press does what a tap does: nothing while the control is disabled.
    Accessible.onPressAction: if (enabled) clicked()
    focusPolicy: Qt.NoFocus
    background: null
    hoverEnabled: false

    StateGroup {
        states: State {
            name: "held"
            when: control.down
            PropertyChanges { target: control.face; opacity: control.pressedOpacity }
        }
        transitions: Transition {
            from: "held"
            enabled: !Accessibility.reduceMotion
            NumberAnimation { property: "opacity"; duration: 200; easing.type: Easing.OutCubic }
        }
    }
    // Apart, so that a face whose scale is its own (a selected tab's 1.08) keeps it when only
    // dimming is asked for.
    StateGroup {
        states: State {
            name: "shrunk"
            when: control.down && control.pressedScale !== 1
            PropertyChanges { target: control.face; scale: control.pressedScale }
        }
        transitions: Transition {
            from: "shrunk"
            enabled: !Accessibility.reduceMotion
            NumberAnimation { property: "scale"; duration: 200; easing.type: Easing.OutCubic }
        }
    }
}

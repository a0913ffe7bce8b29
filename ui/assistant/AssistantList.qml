pragma ComponentBehavior: Bound
import QtQuick
import Brotela

// A list of the assistant's screen. Its rows and ends are built by the list, outside the
// screen's scope, and reach the screen's view model through it.
ListView {
    property AssistantViewModel assistant
    readonly property real rowWidth: width - leftMargin - rightMargin
}

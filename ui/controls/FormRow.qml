import QtQuick
import Brotela

// One row of a grouped Section: its content laid from the leading inset, at least 44 points
// high. A tappable row turns grey while pressed and reports clicked(); other rows only hold
// their content (a switch, a slider, a text). Section sets first and last.
Pressable {
    id: row

    property bool first: true
    property bool last: true
    property bool tappable: false
    property real separatorInset: 16
    default property alias content: holder.data
    // Made outside the deferred contentItem, so that the content can be handed to it at once.
    readonly property Item contentHolder: Item {
        id: holder
    }

    pressedOpacity: 1
    // From the content's own heights, not its laid-out box, which follows the row's.
    implicitHeight: {
        let tallest = 0
        for (let i = 0; i < holder.children.length; ++i)
            tallest = Math.max(tallest, holder.children[i].implicitHeight)
        return Math.max(44, tallest + 22)
    }
    leftPadding: 16
    rightPadding: 16
    Accessible.role: tappable ? Accessible.Button : Accessible.Row
    // A row that only holds its content is no button: a screen reader meets the content itself
    // (the text, the switch, the slider).
    Accessible.ignored: !tappable || !visible

    background: GroupedRowBackground {
        first: row.first
        last: row.last
        pressed: row.tappable && row.down
        separatorInset: row.separatorInset
    }
    contentItem: holder
}

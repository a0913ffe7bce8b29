import QtQuick
import Brotela

// A group of a Form: its header text above (none when empty), then its rows in one inset
// white block with hairlines between them.
Column {
    id: section

    property string header
    default property alias rows: block.data

    width: parent ? parent.width : 0
    spacing: 7

    Text {
        objectName: "sectionHeader"
        visible: section.header !== ""
        x: 32
        width: section.width - 64
        text: section.header
        font.family: TextStyle.sansFamily
        font.pixelSize: TextStyle.size("footnote")
        // The phone's grouped headers are set in capitals; the text itself stays as given.
        font.capitalization: Font.AllUppercase
        color: Theme.secondaryText
        elide: Text.ElideRight
    }

    Column {
        id: block
        x: 16
        width: section.width - 32

        onChildrenChanged: section.placeRows()
    }

    // Rows whose showing is followed, so that one that comes or goes later re-places the others.
    property var watchedRows: []

    // Each shown row learns whether it begins or ends the group, and spans the block.
    function placeRows() {
        // Rows hidden as the section is torn down still call; by then the block is gone.
        if (block === null)
            return
        const shown = []
        for (let i = 0; i < block.children.length; ++i) {
            const row = block.children[i]
            if (section.watchedRows.indexOf(row) < 0) {
                section.watchedRows.push(row)
                row.visibleChanged.connect(section.placeRows)
            }
            if (row.visible)
                shown.push(row)
        }
        for (let i = 0; i < shown.length; ++i) {
            const row = shown[i]
            if (row.first !== undefined) {
                row.first = i === 0
                row.last = i === shown.length - 1
            }
            row.width = Qt.binding(() => block.width)
        }
    }
    Component.onCompleted: placeRows()
}

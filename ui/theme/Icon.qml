import QtQuick
import Brotela

// A symbol by the app's names ("leaf.fill", "camera.fill"), drawn from the icon font.
// size is the point size of the text style the symbol stands in.
Text {
    id: icon

    property string name
    property real size: TextStyle.size("body")
    property int weight: Font.Normal
    // The icon font draws its glyphs smaller within the em than the platform's symbols do
    // within a line of text of the same size.
    readonly property real glyphScale: 1.2

    text: IconMap.glyph(name)
    font.family: IconMap.fontFamily
    font.pixelSize: Math.max(1, Math.round(size * glyphScale))
    font.weight: weight
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
    Accessible.ignored: true
}

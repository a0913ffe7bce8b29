import QtQuick
import Brotela

// A symbol by the app's names ("leaf.fill", "camera.fill"), drawn from the icon font, or drawn
// as a shape where the font has no fitting glyph. size is the point size of the text style the
// symbol stands in.
Item {
    id: icon

    property string name
    property real size: TextStyle.size("body")
    property int weight: Font.Normal
    property color color: "black"
    // The icon font draws its glyphs smaller within the em than the platform's symbols do
    // within a line of text of the same size.
    readonly property real glyphScale: 1.2
    readonly property bool drawn: IconMap.isDrawn(name)
    // The glyph and its font, for effects that draw the same symbol again (a shadow, a fill).
    readonly property alias text: glyph.text
    readonly property alias font: glyph.font

    implicitWidth: glyph.implicitWidth
    implicitHeight: glyph.implicitHeight
    Accessible.ignored: true

    Text {
        id: glyph
        anchors.fill: parent
        visible: !icon.drawn
        text: IconMap.glyph(icon.name)
        font.family: IconMap.fontFamily
        font.pixelSize: Math.max(1, Math.round(icon.size * icon.glyphScale))
        font.weight: icon.weight
        color: icon.color
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        renderType: Text.QtRendering
    }

    // The font's glyphs fill an em square centred in the line.
    SymbolShape {
        objectName: "symbolShape"
        anchors.centerIn: icon
        width: glyph.font.pixelSize
        height: glyph.font.pixelSize
        visible: icon.drawn
        name: icon.drawn ? icon.name : ""
        color: icon.color
    }
}

import QtQuick
import QtQuick.Shapes
import Brotela

// One viewfinder corner (the logo's, the scan frame's): the top-left L of side × side points,
// rotated into the corner it marks. The shape reaches past the box by half the line width, where the
// round caps and the mitre lie, so the drawing surface is that much larger.
Item {
    id: mark

    property real side: 10
    property real lineWidth: 3

    width: side
    height: side

    Shape {
        x: -mark.lineWidth
        y: -mark.lineWidth
        width: mark.width + 2 * mark.lineWidth
        height: mark.height + 2 * mark.lineWidth
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: Theme.gold
            strokeWidth: mark.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.MiterJoin
            startX: mark.lineWidth
            startY: mark.side + mark.lineWidth
            PathLine { x: mark.lineWidth; y: mark.lineWidth }
            PathLine { x: mark.side + mark.lineWidth; y: mark.lineWidth }
        }
    }
}

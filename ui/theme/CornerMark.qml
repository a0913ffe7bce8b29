import QtQuick
import QtQuick.Shapes
import Brotela

// One viewfinder corner of the logo: the top-left L of 10 × 10 points, rotated into the
// corner it marks. The shape reaches past the 10 × 10 box by half the line width, where the
// round caps and the mitre lie, so the drawing surface is that much larger.
Item {
    id: mark

    readonly property real lineWidth: 3

    width: 10
    height: 10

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
            startY: 10 + mark.lineWidth
            PathLine { x: mark.lineWidth; y: mark.lineWidth }
            PathLine { x: 10 + mark.lineWidth; y: mark.lineWidth }
        }
    }
}

import QtQuick
import QtQuick.Shapes
import Brotela

// One viewfinder corner of the logo: the top-left L of 10 × 10 points, rotated into the
// corner it marks.
Shape {
    id: mark

    width: 10
    height: 10
    layer.enabled: true
    layer.samples: 8

    ShapePath {
        strokeColor: Theme.gold
        strokeWidth: 3
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.MiterJoin
        startX: 0
        startY: 10
        PathLine { x: 0; y: 0 }
        PathLine { x: 10; y: 0 }
    }
}

import QtQuick
import Qt5Compat.GraphicalEffects

// A soft shadow of a rounded rectangle, laid under the item that casts it: the shape filled
// with the shadow colour, moved by the offsets and blurred by radius. Only the shadow is drawn.
Item {
    id: shadow

    property color color: Qt.rgba(0, 0, 0, 0.25)
    property real radius: 10
    property real cornerRadius: 0
    property real horizontalOffset: 0
    property real verticalOffset: 0

    Rectangle {
        id: shape
        x: shadow.horizontalOffset
        y: shadow.verticalOffset
        width: shadow.width
        height: shadow.height
        radius: shadow.cornerRadius
        color: shadow.color
        visible: false
    }

    GaussianBlur {
        x: shape.x
        y: shape.y
        width: shape.width
        height: shape.height
        source: shape
        radius: shadow.radius
        samples: Math.min(64, Math.round(shadow.radius * 2 + 1))
        transparentBorder: true
        cached: true
    }
}

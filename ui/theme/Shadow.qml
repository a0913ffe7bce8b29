import QtQuick
import Brotela

// A soft shadow of a rounded rectangle, laid under the item that casts it: the shape filled
// with the shadow colour, moved by the offset and blurred by radius. Only the shadow is drawn.
// radius is the phone's shadow radius, which works as the Gaussian's deviation. Every shadow of
// one look is drawn from one shared blurred tile, so none costs a render pass of its own.
Item {
    id: shadow

    property color color: Qt.rgba(0, 0, 0, 0.25)
    property real radius: 10
    property real cornerRadius: 0
    property real verticalOffset: 0

    SoftShadow {
        objectName: "shadowBlur"
        anchors { fill: parent; margins: -extent }
        color: shadow.color
        deviation: shadow.radius
        cornerRadius: shadow.cornerRadius
        verticalOffset: shadow.verticalOffset
    }
}

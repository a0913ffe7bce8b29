import QtQuick
import Qt5Compat.GraphicalEffects

// A soft shadow of a rounded rectangle, laid under the item that casts it: the shape filled
// with the shadow colour, moved by the offsets and blurred by radius. Only the shadow is drawn.
// radius is the phone's shadow radius, which works as the Gaussian's deviation.
Item {
    id: shadow

    property color color: Qt.rgba(0, 0, 0, 0.25)
    property real radius: 10
    property real cornerRadius: 0
    property real horizontalOffset: 0
    property real verticalOffset: 0
    // The blur's reach beyond the shape on each side: three deviations hold all but a trace.
    readonly property real spread: Math.ceil(3 * radius)
    // The effect's kernel reaches 32 pixels at most; a wider shadow is blurred at a smaller
    // scale and drawn enlarged, which a shadow's smooth falloff does not show.
    readonly property int reduction: Math.max(1, Math.ceil(spread / 32))

    Item {
        id: reduced
        x: shadow.horizontalOffset - shadow.spread
        y: shadow.verticalOffset - shadow.spread
        width: (shadow.width + 2 * shadow.spread) / shadow.reduction
        height: (shadow.height + 2 * shadow.spread) / shadow.reduction
        scale: shadow.reduction
        transformOrigin: Item.TopLeft

        Item {
            id: shape
            anchors.fill: parent
            visible: false

            Rectangle {
                x: shadow.spread / shadow.reduction
                y: shadow.spread / shadow.reduction
                width: shadow.width / shadow.reduction
                height: shadow.height / shadow.reduction
                radius: shadow.cornerRadius / shadow.reduction
                color: shadow.color
            }
        }

        GaussianBlur {
            objectName: "shadowBlur"
            anchors.fill: parent
            source: shape
            deviation: shadow.radius / shadow.reduction
            radius: Math.ceil(shadow.spread / shadow.reduction)
            samples: 2 * Math.ceil(shadow.spread / shadow.reduction) + 1
            cached: true
        }
    }
}

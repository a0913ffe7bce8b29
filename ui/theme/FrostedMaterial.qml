import QtQuick
import Qt5Compat.GraphicalEffects

// The ultra-thin translucent material: a blurred copy of what lies behind (backdrop, the item
// the material floats over) under a thin white tint, cut to a rounded rectangle. Without a
// backdrop only the tint shows.
Item {
    id: material

    property Item backdrop: null
    property real radius: 0
    property real blurRadius: 28
    property color tint: Qt.rgba(1, 1, 1, 0.28)

    // The part of the backdrop under this item, in the backdrop's coordinates; re-read whenever
    // this item or the backdrop moves or resizes.
    readonly property rect backdropRect: {
        if (!backdrop || width <= 0 || height <= 0)
            return Qt.rect(0, 0, 0, 0)
        void (x + y + width + height + backdrop.width + backdrop.height + (parent ? parent.x + parent.y : 0))
        return material.mapToItem(backdrop, 0, 0, width, height)
    }

    ShaderEffectSource {
        id: behind
        anchors.fill: parent
        visible: false
        sourceItem: material.backdrop
        sourceRect: material.backdropRect
        live: true
        recursive: false
    }

    FastBlur {
        id: blurred
        anchors.fill: parent
        visible: false
        source: behind
        radius: material.blurRadius
        transparentBorder: false
    }

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: material.radius
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        visible: material.backdrop !== null
        source: blurred
        maskSource: shape
    }

    Rectangle {
        anchors.fill: parent
        radius: material.radius
        color: material.tint
    }
}

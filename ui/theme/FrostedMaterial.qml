import QtQuick
import QtQuick.Window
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

    // The part of the backdrop under this item, in the backdrop's coordinates. Re-read before
    // every frame the window draws, since any ancestor (a scrolling list, a sliding sheet) may
    // have moved it; a frame that changes it asks for one more, and a still window asks none.
    property rect backdropRect: Qt.rect(0, 0, 0, 0)

    function track() {
        const rect = backdrop && width > 0 && height > 0
                ? material.mapToItem(backdrop, 0, 0, width, height)
                : Qt.rect(0, 0, 0, 0)
        if (rect.x !== backdropRect.x || rect.y !== backdropRect.y
                || rect.width !== backdropRect.width || rect.height !== backdropRect.height)
            backdropRect = rect
    }

    Connections {
        target: material.Window.window
        enabled: material.backdrop !== null && material.visible
        function onAfterAnimating() { material.track() }
    }

    onBackdropChanged: track()
    onWidthChanged: track()
    onHeightChanged: track()
    Component.onCompleted: track()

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

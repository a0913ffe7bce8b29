import QtQuick
import Brotela

// The app logo: a green tile with the white leaf and four gold viewfinder corners, in a square
// of size × size points.
Item {
    id: logo

    property real size: 52
    readonly property real tileRadius: 0.28 * size
    readonly property real emblemSize: 0.42 * size
    readonly property real bracketInset: 0.12 * size

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    Shadow {
        anchors.fill: parent
        color: Qt.rgba(Theme.forest.r, Theme.forest.g, Theme.forest.b, 0.35)
        radius: 10
        verticalOffset: 5
        cornerRadius: logo.tileRadius
    }

    GradientTile {
        objectName: "tile"
        anchors.fill: parent
        radius: logo.tileRadius
        start: Qt.point(0, 0)
        end: Qt.point(logo.width, logo.height)
        startColor: Theme.forest
        endColor: Theme.leaf
    }

    Icon {
        objectName: "emblem"
        anchors.centerIn: parent
        name: "leaf.fill"
        size: logo.emblemSize
        weight: Font.Bold
        color: "white"
    }

    // The marks sit in the corners of the inset square whatever the size: 10-point marks at
    // both ends of each side, the space between them flexible.
    Item {
        id: brackets
        objectName: "brackets"
        x: logo.bracketInset
        y: logo.bracketInset
        width: logo.size - 2 * logo.bracketInset
        height: logo.size - 2 * logo.bracketInset

        CornerMark { objectName: "topLeft"; x: 0; y: 0 }
        CornerMark { objectName: "topRight"; x: brackets.width - width; y: 0; rotation: 90 }
        CornerMark { objectName: "bottomLeft"; x: 0; y: brackets.height - height; rotation: -90 }
        CornerMark { objectName: "bottomRight"; x: brackets.width - width; y: brackets.height - height; rotation: 180 }
    }
}

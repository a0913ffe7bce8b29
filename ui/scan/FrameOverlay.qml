import QtQuick
import Brotela

// The viewfinder frame: a hairline rounded border with a thick gold bracket in each corner,
// filling whatever size it is given.
Item {
    id: frame

    readonly property real bracketSide: 42

    Accessible.ignored: true

    Rectangle {
        objectName: "frameBorder"
        anchors.fill: parent
        radius: 28
        color: "transparent"
        border.color: Qt.rgba(1, 1, 1, 0.35)
        border.width: 1
    }

    CornerMark { objectName: "topLeft"; side: frame.bracketSide; lineWidth: 6; x: 0; y: 0 }
    CornerMark { objectName: "topRight"; side: frame.bracketSide; lineWidth: 6; x: frame.width - width; y: 0; rotation: 90 }
    CornerMark { objectName: "bottomLeft"; side: frame.bracketSide; lineWidth: 6; x: 0; y: frame.height - height; rotation: -90 }
    CornerMark { objectName: "bottomRight"; side: frame.bracketSide; lineWidth: 6; x: frame.width - width; y: frame.height - height; rotation: 180 }
}

import QtQuick
import Brotela

// One viewfinder corner (the logo's, the scan frame's): the top-left L of side × side points,
// rotated into the corner it marks. The drawing reaches past the box by the line width, where
// the round caps and the mitre lie.
Item {
    id: mark

    property real side: 10
    property real lineWidth: 3

    width: side
    height: side

    CornerMarkShape {
        x: -mark.lineWidth
        y: -mark.lineWidth
        width: mark.width + 2 * mark.lineWidth
        height: mark.height + 2 * mark.lineWidth
        side: mark.side
        lineWidth: mark.lineWidth
        color: Theme.gold
    }
}

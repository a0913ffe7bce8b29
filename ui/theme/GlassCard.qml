import QtQuick
import Brotela

// A frosted card around its content, which keeps its own size and place; the card adds no
// padding. The material blurs whatever lies behind the card; backdrop may name one item instead.
Item {
    id: card

    default property alias content: holder.data
    property alias backdrop: material.backdrop
    readonly property real radius: 26

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Shadow {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.18)
        radius: 18
        verticalOffset: 10
        cornerRadius: card.radius
    }

    FrostedMaterial {
        id: material
        anchors.fill: parent
        radius: card.radius
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.color: Qt.rgba(1, 1, 1, 0.35)
        border.width: 1
    }
}

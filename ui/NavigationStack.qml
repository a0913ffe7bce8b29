import QtQuick
import QtQuick.Controls
import Brotela

// A stack of pages under a title bar: the first page shows its title large, pushed pages get
// an inline title and a back button. Pages name themselves with a `title` property.
Item {
    id: navigation

    property alias initialItem: stack.initialItem
    property color background: Theme.groupedBackground
    readonly property int depth: stack.depth
    readonly property Item currentItem: stack.currentItem
    readonly property string title: currentItem && currentItem.title !== undefined ? currentItem.title : ""
    // A page that declares navigationBarHidden: true shows without the bar and its title.
    readonly property bool barHidden: currentItem !== null && currentItem.navigationBarHidden === true

    function push(page, properties) { return stack.push(page, properties || {}) }
    function pop() { if (stack.depth > 1) stack.pop() }

    Rectangle {
        anchors.fill: parent
        color: navigation.background
    }

    Item {
        id: bar
        objectName: "navigationBar"
        visible: !navigation.barHidden
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: 44
        z: 1

        AbstractButton {
            id: back
            objectName: "navigationBack"
            visible: stack.depth > 1
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            height: 44
            width: backRow.implicitWidth + 8
            Accessible.name: "Atrás"
            onClicked: navigation.pop()
            contentItem: Row {
                id: backRow
                spacing: 2
                Icon { name: "chevron.backward"; size: 24; color: Theme.forest; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: "Atrás"
                    font: TextStyle.font("body")
                    color: Theme.forest
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        Text {
            objectName: "inlineTitle"
            anchors.centerIn: parent
            visible: stack.depth > 1
            text: navigation.title
            font: TextStyle.font("headline")
            color: "black"
        }
    }

    Text {
        id: largeTitle
        objectName: "largeTitle"
        visible: stack.depth <= 1 && !navigation.barHidden
        anchors { top: bar.bottom; left: parent.left; right: parent.right; leftMargin: 16; rightMargin: 16 }
        height: visible ? 52 : 0
        text: navigation.title
        font: TextStyle.font("largeTitle", Font.Bold)
        color: "black"
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    StackView {
        id: stack
        anchors { top: navigation.barHidden ? parent.top : largeTitle.visible ? largeTitle.bottom : bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
    }
}

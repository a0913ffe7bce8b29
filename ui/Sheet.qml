import QtQuick
import Brotela

// A sheet over the whole screen: slides up when open turns true, follows a downward drag of
// its top strip and, dragged far or fast enough, asks to be closed through dismissed(). The
// owner answers by setting open to false (the sheet never writes open itself, so a binding to
// the owner's flag holds); closed() follows once the sheet has left the screen, whatever
// closed it. The content is built anew at each opening from contentComponent.
Item {
    id: sheet

    property bool open: false
    property Component contentComponent
    property color background: "white"
    property bool reduceMotion: Accessibility.reduceMotion
    readonly property real topGap: 40
    readonly property Item contentItem: loader.item
    // True from the start of the opening until the end of the closing.
    readonly property bool presented: state !== "" || slide.running || fade.running

    signal dismissed()
    signal closed()

    anchors.fill: parent
    visible: presented || panel.offset < panel.height
    z: 100

    Rectangle {
        id: dim
        anchors.fill: parent
        color: "black"
        opacity: sheet.open ? 0.25 * (1 - panel.dragProgress) : 0
        Behavior on opacity { NumberAnimation { duration: 300 } }

        // Taps beside the panel go nowhere: the screen under the sheet is out of reach.
        MouseArea {
            anchors.fill: parent
            enabled: sheet.open
        }
    }

    Rectangle {
        id: panel
        objectName: "sheetPanel"

        // How far the panel sits below its open place: height when away, 0 when open.
        property real offset: height
        property real dragOffset: 0
        readonly property real dragProgress: height > 0 ? Math.min(1, dragOffset / height) : 0

        x: 0
        y: sheet.topGap + offset + dragOffset
        width: sheet.width
        height: sheet.height - sheet.topGap
        radius: 12
        color: sheet.background
        opacity: 1
        clip: true

        // The strip a downward swipe starts from. It lies under the content, so a control of
        // the content there still takes its taps; the grabber is drawn over both.
        Item {
            id: grabStrip
            objectName: "sheetGrabStrip"
            anchors { top: parent.top; left: parent.left; right: parent.right }
            height: 44

            DragHandler {
                id: drag
                target: null
                xAxis.enabled: false
                onTranslationChanged: panel.dragOffset = Math.max(0, translation.y)
                onActiveChanged: {
                    if (active)
                        return
                    const far = panel.dragOffset > panel.height * 0.25
                    const fast = centroid.velocity.y > 900
                    if (far || fast) {
                        sheet.dismissed()
                    } else {
                        settle.start()
                    }
                }
            }
        }

        Loader {
            id: loader
            anchors.fill: parent
            sourceComponent: sheet.contentComponent
            active: false
        }

        Rectangle {
            objectName: "sheetGrabber"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 6
            width: 36
            height: 5
            radius: 2.5
            color: Qt.rgba(0.235, 0.235, 0.263, 0.3)
        }
    }

    NumberAnimation {
        id: settle
        target: panel; property: "dragOffset"; to: 0; duration: 250; easing.type: Easing.OutCubic
    }

    NumberAnimation {
        id: slide
        target: panel; property: "offset"; duration: 350
        easing.type: Easing.OutCubic
        onFinished: sheet.settleAfterMove()
    }

    // Under reduce motion the sheet fades in place instead of sliding.
    NumberAnimation {
        id: fade
        target: panel; property: "opacity"; duration: 200
        onFinished: sheet.settleAfterMove()
    }

    function settleAfterMove() {
        if (!open) {
            panel.offset = panel.height
            panel.dragOffset = 0
            panel.opacity = 1
            loader.active = false
            state = ""
            closed()
        }
    }

    function show() {
        slide.stop(); fade.stop(); settle.stop()
        loader.active = true
        state = "shown"
        if (reduceMotion) {
            panel.offset = 0
            panel.dragOffset = 0
            panel.opacity = 0
            fade.to = 1
            fade.start()
        } else {
            panel.opacity = 1
            slide.to = 0
            slide.start()
        }
    }

    function hide() {
        if (state === "")
            return
        slide.stop(); fade.stop(); settle.stop()
        if (reduceMotion) {
            fade.to = 0
            fade.start()
        } else {
            // Carry on from wherever a drag left the panel.
            panel.offset = panel.offset + panel.dragOffset
            panel.dragOffset = 0
            slide.to = panel.height
            slide.start()
        }
    }

    onOpenChanged: open ? show() : hide()
    Component.onCompleted: if (open) show()
    states: State { name: "shown" }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Brotela

// A sheet presented over the whole window, wherever it is declared: over the floating bar and
// over any sheet presented before it (the permission prompt stays above all). Two forms:
//   open: true while the owner's flag is set;
//   item: any value other than null or undefined presents the sheet for that value; a
//         different value (another identity) closes the sheet and presents it anew.
// It slides up (fades under reduce motion), follows a downward drag of its top strip and,
// dragged far or fast enough, asks to be closed through dismissed(); the owner answers by
// clearing open or item (the sheet never writes them, so bindings to the owner's state hold).
// closed() follows once per presentation, when the sheet has left the screen, whatever closed
// it. The content is built anew at each presentation from contentComponent (or contentSource);
// it receives appeared() once the sheet is up and disappeared() before it is destroyed, and may
// read the presented value as sheetItem.
Item {
    id: sheet

    property bool open: false
    property var item: undefined
    property Component contentComponent
    // Or the file the content is made from, loaded only when the sheet is first presented: a
    // sheet the start never opens costs it nothing.
    property url contentSource
    property color background: "white"
    property bool reduceMotion: Accessibility.reduceMotion
    readonly property real cornerRadius: 12
    // The panel starts a little below the status bar, as the phone's sheets do.
    readonly property real topGap: SafeArea.top + 10
    readonly property Item contentItem: loader.item as Item
    // The value the current content was built for (item form), else undefined.
    property var presentedItem: undefined
    readonly property bool wanted: open || sheet.hasItem(item)
    // True from the start of the opening until the end of the closing.
    readonly property bool presented: state !== ""
    readonly property alias presentation: presentation

    signal dismissed()
    signal closed()

    function hasItem(value) { return value !== undefined && value !== null }
    function sameItem(a, b) {
        if (a === b)
            return true
        // Records cross into QML as copies: the same record read twice is one identity.
        return hasItem(a) && hasItem(b) && a.id !== undefined && String(a.id) === String(b.id)
    }

    // The presentation lies at the top of the window's items; ordered by when each sheet was
    // presented, so a sheet opened from inside another lies over it.
    Item {
        id: presentation
        objectName: "sheetLayer"
        property int order: 0
        readonly property bool isSheetLayer: true
        parent: sheet.Window.window ? sheet.Window.window.contentItem : sheet
        anchors.fill: parent
        z: 1000 + order
        visible: sheet.presented
        // A sheet on its way out covers nothing: the screen it uncovers takes taps at once.
        enabled: sheet.wanted

        // While the sheet is up, what lies under it is out of a screen reader's reach as well
        // as out of the finger's.
        AccessibleCover {
            above: presentation
            active: sheet.presented && sheet.wanted
        }

        Rectangle {
            id: dim
            anchors.fill: parent
            color: "black"
            opacity: sheet.wanted && sheet.presented ? 0.25 * (1 - panel.dragProgress) : 0
            Behavior on opacity { enabled: !sheet.reduceMotion; NumberAnimation { duration: 300 } }

            // Taps beside the panel go nowhere: the screen under the sheet is out of reach.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onWheel: wheel => wheel.accepted = true
            }
        }

        Item {
            id: panel
            objectName: "sheetPanel"

            // How far the panel sits below its open place: height when away, 0 when open.
            property real offset: height
            property real dragOffset: 0
            readonly property real dragProgress: height > 0 ? Math.min(1, dragOffset / height) : 0

            x: 0
            y: sheet.topGap + offset + dragOffset
            width: presentation.width
            height: presentation.height - sheet.topGap

            Item {
                id: body
                anchors.fill: parent
                // The content's own background is cut to the rounded corners too, in the body's
                // layer. The layer is made only while the sheet is up: a sheet nobody opened
                // costs the start nothing.
                layer.enabled: sheet.presented

                Rectangle {
                    anchors.fill: parent
                    color: sheet.background
                }

                // The strip a downward swipe starts from. It lies under the content, so a
                // control of the content there still takes its taps; the grabber is drawn
                // over both.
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
                            if (far || fast)
                                sheet.dismissed()
                            else
                                settle.start()
                        }
                    }
                }

                Loader {
                    id: loader
                    anchors.fill: parent
                    sourceComponent: sheet.contentComponent
                    source: sheet.contentComponent ? "" : sheet.contentSource
                    active: false
                    onLoaded: {
                        if ("sheetItem" in item)
                            item.sheetItem = sheet.presentedItem
                    }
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

                // The corners cut round, the bottom ones too, as the phone's screen corners
                // are. Last, over all the body draws, and only in its layer (outside one it
                // would clear the window).
                CornerCut {
                    objectName: "sheetCorners"
                    anchors.fill: parent
                    visible: body.layer.enabled
                    radius: sheet.cornerRadius
                }
            }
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

    property bool closing: false

    function tell(signalName) {
        const content = loader.item
        if (content && typeof content[signalName] === "function")
            content[signalName]()
    }

    function settleAfterMove() {
        if (!closing) {
            tell("appeared")
            return
        }
        closing = false
        tell("disappeared")
        panel.offset = panel.height
        panel.dragOffset = 0
        panel.opacity = 1
        loader.active = false
        presentedItem = undefined
        state = ""
        closed()
        // The value changed to another one while this presentation was leaving.
        if (wanted)
            show()
    }

    function nextOrder() {
        let highest = 0
        const host = presentation.parent
        for (let i = 0; host && i < host.children.length; ++i) {
            const other = host.children[i]
            if (other !== presentation && other.isSheetLayer && other.visible)
                highest = Math.max(highest, other.order)
        }
        return highest + 1
    }

    // A sheet asked to open while it is still being built has no window, so no size yet: it
    // opens once the window gives it one, from below the screen as usual.
    property bool waitingForSize: false
    Connections {
        target: presentation
        enabled: sheet.waitingForSize
        function onHeightChanged() {
            if (presentation.height > sheet.topGap) {
                sheet.waitingForSize = false
                if (sheet.wanted && sheet.state === "")
                    sheet.show()
            }
        }
    }

    function show() {
        if (presentation.height <= topGap) {
            waitingForSize = true
            return
        }
        slide.stop(); fade.stop(); settle.stop()
        if (state === "")
            panel.offset = panel.height
        closing = false
        presentedItem = hasItem(item) ? item : undefined
        presentation.order = nextOrder()
        state = "shown"
        loader.active = true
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
        if (state === "" || closing)
            return
        slide.stop(); fade.stop(); settle.stop()
        closing = true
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

    onWantedChanged: wanted ? (state === "" ? show() : undefined) : hide()
    onItemChanged: {
        // Another identity while presented: this presentation leaves, the new one follows.
        if (state !== "" && hasItem(item) && !sameItem(item, presentedItem))
            hide()
    }
    Component.onCompleted: if (wanted) show()
    Component.onDestruction: if (state !== "" && loader.item) tell("disappeared")
    states: State { name: "shown" }
}

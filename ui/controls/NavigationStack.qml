import QtQuick
import QtQuick.Templates as T
import Brotela

// A stack of pages under a navigation bar. A page describes itself with optional properties:
//   title (string); largeTitle (bool, default: the root page only) shows it large under the
//   bar, collapsing into the inline title as the page's scrollView (a Flickable) scrolls;
//   navigationBarHidden (bool) draws no bar at all; toolbarLeading / toolbarTrailing
//   (Components, e.g. ToolbarButtons): the cancellation on the leading side, the actions and
//   the destructive action on the trailing one; searchPrompt (string, non-empty shows a search
//   field in the bar) with searchText, which the field writes; signals appeared() and
//   disappeared(), which pages get while the stack itself has appeared (its container emits
//   the stack's own appeared/disappeared); pageBackground (color), the page's own colour under
//   the bar, whatever stack it is pushed on. Pushed pages get a back button titled with the
//   previous page's title.
Item {
    id: navigation

    property alias initialItem: stack.initialItem
    property color background: Theme.groupedBackground
    // What the page on top shows under the bar and behind itself.
    readonly property color pageBackground: pageValue(currentItem, "pageBackground", background)
    // The status bar's share of the top: the safe area for a stack that fills a screen (a tab),
    // none inside a sheet, which starts below the status bar.
    property real topInset: insideSheet ? 0 : SafeArea.top
    property bool insideSheet: false
    function findSheet() {
        for (let item = parent; item; item = item.parent) {
            if (item.isSheetLayer)
                return true
        }
        return false
    }
    Component.onCompleted: insideSheet = findSheet()
    onParentChanged: insideSheet = findSheet()
    readonly property int depth: stack.depth
    readonly property Item currentItem: stack.currentItem
    readonly property string title: pageValue(currentItem, "title", "")
    readonly property bool barHidden: pageValue(currentItem, "navigationBarHidden", false)
    readonly property bool largeTitleShown: !barHidden && title !== ""
                                            && pageValue(currentItem, "largeTitle", stack.depth <= 1)
    readonly property bool searchShown: !barHidden && pageValue(currentItem, "searchPrompt", "") !== ""
    readonly property Flickable scrollView: pageValue(currentItem, "scrollView", null)
    readonly property string previousTitle: stack.depth < 2 ? ""
                                            : pageValue(stack.get(stack.depth - 2, T.StackView.DontLoad), "title", "")
    readonly property string backTitle: stack.depth < 2 ? "" : (previousTitle !== "" ? previousTitle : "Atrás")
    // How far the large title has gone under the bar: 0 at rest, 1 once it is hidden.
    readonly property real collapse: {
        if (!largeTitleShown || !scrollView)
            return 0
        // At rest the view sits at its origin (above a list's own header, when the page gives
        // its height) less its top margin.
        const origin = pageValue(currentItem, "scrollHeadHeight", null) !== null ? -listHeadHeight : scrollView.originY
        const scrolled = scrollView.contentY - (origin - scrollView.topMargin)
        return Math.max(0, Math.min(1, scrolled / largeTitle.height))
    }
    // A list's own header (the page's scrollHeadHeight) lies above its first row; at rest the
    // view starts at the header.
    readonly property real listHeadHeight: pageValue(currentItem, "scrollHeadHeight", 0)
    readonly property real headerHeight: (largeTitleShown ? largeTitle.height : 0) + (searchShown ? searchBar.height : 0)
    // Pages hear appeared/disappeared only while the stack itself is on screen.
    property bool onScreen: false
    property Item shownPage: null

    signal appeared()
    signal disappeared()

    function pageValue(page, name, fallback) {
        return page && page[name] !== undefined && page[name] !== null ? page[name] : fallback
    }

    function push(page, properties) { return stack.push(page, properties || {}) }
    function pop() {
        if (stack.depth <= 1)
            return
        // The leaving page hears it before the stack lets it go.
        tell(stack.currentItem, "disappeared")
        shownPage = null
        stack.pop()
    }

    function tell(page, signalName) {
        if (page && typeof page[signalName] === "function")
            page[signalName]()
    }

    // Once a push or pop has settled: the page now on top appears, the one it covered leaves.
    function syncShown() {
        if (!onScreen || stack.busy || shownPage === stack.currentItem)
            return
        const before = shownPage
        shownPage = stack.currentItem
        tell(before, "disappeared")
        tell(shownPage, "appeared")
    }

    onAppeared: { onScreen = true; syncShown() }
    onDisappeared: {
        onScreen = false
        tell(shownPage, "disappeared")
        shownPage = null
    }

    // The page's scroll view leaves room at its top for the title and the search field,
    // which ride on its content.
    function fitScrollView() {
        if (scrollView && scrollView.topMargin !== headerHeight) {
            scrollView.topMargin = headerHeight
            scrollView.contentY = -listHeadHeight - headerHeight
        }
    }
    onScrollViewChanged: fitScrollView()
    onHeaderHeightChanged: fitScrollView()

    Rectangle {
        anchors.fill: parent
        color: navigation.pageBackground
    }

    T.StackView {
        id: stack
        anchors {
            top: parent.top
            topMargin: navigation.barHidden ? 0
                     : navigation.topInset + bar.height + (navigation.scrollView ? 0 : navigation.headerHeight)
            left: parent.left; right: parent.right; bottom: parent.bottom
        }
        clip: true
        onBusyChanged: navigation.syncShown()
        onCurrentItemChanged: navigation.syncShown()

        readonly property int moveDuration: Accessibility.reduceMotion ? 0 : 350
        pushEnter: Transition { XAnimator { from: stack.width; to: 0; duration: stack.moveDuration; easing.type: Easing.OutCubic } }
        pushExit: Transition { XAnimator { from: 0; to: -stack.width * 0.3; duration: stack.moveDuration; easing.type: Easing.OutCubic } }
        popEnter: Transition { XAnimator { from: -stack.width * 0.3; to: 0; duration: stack.moveDuration; easing.type: Easing.OutCubic } }
        popExit: Transition { XAnimator { from: 0; to: stack.width; duration: stack.moveDuration; easing.type: Easing.OutCubic } }
    }

    // The pages under the top one are hidden by the stack; a screen reader leaves them too.
    AccessibleCover {
        above: stack.currentItem
        active: stack.depth > 1
    }

    // The large title and the search field: fixed under the bar, or riding on the page's
    // scroll view and slipping under the bar as it scrolls.
    Item {
        id: headerClip
        visible: !navigation.barHidden
        anchors { top: bar.bottom; left: parent.left; right: parent.right }
        height: navigation.scrollView ? Math.max(0, navigation.height - y) : navigation.headerHeight
        clip: true

        Column {
            id: header
            width: parent.width
            y: navigation.scrollView ? -(navigation.scrollView.contentY + navigation.listHeadHeight + navigation.scrollView.topMargin) : 0

            Text {
                id: largeTitle
                objectName: "largeTitle"
                visible: navigation.largeTitleShown
                x: 16
                width: parent.width - 32
                height: visible ? 52 : 0
                text: navigation.title
                font: TextStyle.font("largeTitle", Font.Bold)
                color: "black"
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                // The screen's title is its heading; the bar's small copy stands in while this
                // one is not shown.
                Accessible.role: Accessible.Heading
                Accessible.name: text
                Accessible.ignored: !visible
            }

            Item {
                id: searchBar
                visible: navigation.searchShown
                width: parent.width
                height: visible ? 52 : 0

                SearchField {
                    id: searchField
                    objectName: "searchField"
                    anchors { left: parent.left; right: parent.right; leftMargin: 16; rightMargin: 16; verticalCenter: parent.verticalCenter }
                    placeholder: navigation.pageValue(navigation.currentItem, "searchPrompt", "")
                    text: navigation.pageValue(navigation.currentItem, "searchText", "")
                    onEdited: value => {
                        if (navigation.currentItem && navigation.currentItem.searchText !== undefined)
                            navigation.currentItem.searchText = value
                    }
                }
            }
        }
    }

    Item {
        id: bar
        objectName: "navigationBar"
        visible: !navigation.barHidden
        anchors { top: parent.top; topMargin: navigation.topInset; left: parent.left; right: parent.right }
        height: visible ? 44 : 0

        // Once the large title has gone, the bar takes the page's colour and a hairline.
        Rectangle {
            anchors { fill: parent; topMargin: -navigation.topInset }
            color: navigation.pageBackground
            opacity: navigation.scrollView ? navigation.collapse : 0
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Theme.separator
            }
        }

        Row {
            id: leading
            // The back chevron sits close to the edge; a text button keeps the usual 16.
            anchors { left: parent.left; leftMargin: stack.depth > 1 ? 8 : 12; verticalCenter: parent.verticalCenter }
            spacing: 8

            Pressable {
                id: back
                objectName: "navigationBack"
                visible: stack.depth > 1
                height: 44
                width: implicitContentWidth + 8
                // Named for where it leads, apart from the tab of the same name.
                Accessible.name: navigation.previousTitle !== "" ? "Volver a " + navigation.previousTitle : navigation.backTitle
                onClicked: navigation.pop()
                contentItem: Row {
                    spacing: 2
                    Icon { name: "chevron.backward"; size: 24; color: Theme.forest; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "backTitle"
                        width: Math.min(implicitWidth, navigation.width / 3)
                        text: navigation.backTitle
                        font: TextStyle.font("body")
                        color: Theme.forest
                        elide: Text.ElideRight
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }

            ToolbarSlot {
                objectName: "toolbarLeading"
                anchors.verticalCenter: parent.verticalCenter
                // Empty, it is out of the row and takes no room from the title.
                visible: item !== null
                content: stack.depth > 1 ? null : navigation.pageValue(navigation.currentItem, "toolbarLeading", null)
            }
        }

        Text {
            objectName: "inlineTitle"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * Math.max(leading.width, trailing.width) - 32)
            visible: opacity > 0
            opacity: navigation.largeTitleShown ? navigation.collapse : 1
            text: navigation.title
            font: TextStyle.font("headline")
            color: "black"
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.Heading
            Accessible.name: text
            Accessible.ignored: !visible || navigation.largeTitleShown || text === ""
        }

        ToolbarSlot {
            id: trailing
            objectName: "toolbarTrailing"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            content: navigation.pageValue(navigation.currentItem, "toolbarTrailing", null)
        }
    }

    // Where a page's toolbar component is shown, at the size of what it makes. A repeater, not a
    // loader, builds it: Qt 6.4's loader refuses components of files with bound components.
    component ToolbarSlot: Item {
        id: slot
        property Component content
        property Item item: null
        width: item ? item.width : 0
        height: item ? item.height : 0

        Repeater {
            model: slot.content ? 1 : 0
            delegate: slot.content
            onItemAdded: (index, added) => slot.item = added
            onItemRemoved: (index, removed) => {
                if (slot.item === removed)
                    slot.item = null
            }
        }
    }
}

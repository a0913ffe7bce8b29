import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Brotela

// The root screen: the selected tab's screen under the floating navigation bar, the scan
// screen's way back home, the assistant and language sheets, and the permission prompt over
// everything.
Item {
    id: root
    objectName: "contentView"

    property alias model: rootState
    readonly property int springDuration: Motion.springDuration(rootState.springResponse, rootState.springDampingFraction)
    readonly property int fadeDuration: 250

    // The tab change under way: a linear clock from 0 to 1, shaped into how far the change has
    // come (amount); 1 when nothing moves. The spring may carry amount a little past 1.
    property real clock: 1
    // The tab before the latest change and the tab it went to.
    property int previousTab: 0
    property int shownTab: 0
    property bool sliding: true
    readonly property real amount: {
        if (clock >= 1)
            return 1
        if (!sliding)
            return clock < 0.5 ? 2 * clock * clock : 1 - 2 * (1 - clock) * (1 - clock)
        return Motion.springValue(rootState.springResponse, rootState.springDampingFraction,
                                  clock * springDuration / 1000)
    }
    // How far the bar's selection has moved to the new tab: with the spring, or at once under
    // reduce motion.
    readonly property real barAmount: rootState.reduceMotion ? 1 : amount
    readonly property Item currentScreen: screens.current
    readonly property Item leavingScreen: screens.leaving

    ContentViewModel {
        id: rootState
        state: AppState
        reduceMotion: Accessibility.reduceMotion
    }

    NumberAnimation {
        id: tabClock
        target: root
        property: "clock"
        from: 0
        to: 1
        onFinished: {
            root.finishChange()
            root.screenArrived()
        }
    }

    // Under the screens, the phone's page colour: where a moving screen is partly transparent
    // the light page shows through, never the black window.
    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    // Layer 1: the screen of the selected tab. Leaving a tab destroys its screen, so returning
    // builds it anew.
    Item {
        id: screens
        objectName: "screens"
        anchors.fill: parent

        property Item current
        property Item leaving
        // The screen that was last told it appeared.
        property Item shown
    }

    // Home is built with the root view. The other tabs' screens are compiled only when they are
    // first needed, or in the background once the first frame is up: with their controls, the
    // camera and the file dialog they would otherwise load before that frame.
    Component { id: homeScreen; HomeView { objectName: "homeView"; root: rootState } }
    readonly property var laterScreens: [
        { screen: ContentViewModel.Scan, file: "ScanView.qml", properties: { objectName: "scanView" } },
        { screen: ContentViewModel.History, file: "HistoryView.qml", properties: { objectName: "historyView" } },
        { screen: ContentViewModel.Profile, file: "ProfileView.qml", properties: { objectName: "profileView", root: rootState } },
    ]
    property var compiledScreens: ({})

    function compiledScreen(file, mode) {
        if (!compiledScreens[file])
            compiledScreens[file] = Qt.createComponent(file, mode)
        return compiledScreens[file]
    }

    function compileLaterScreens() {
        for (const later of laterScreens)
            compiledScreen(later.file, Component.Asynchronous)
    }

    Connections {
        id: firstFrame
        target: root.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            root.compileLaterScreens()
        }
    }

    function makeScreen() {
        const later = laterScreens.find(entry => entry.screen === rootState.screen)
        let component = homeScreen
        let properties = { width: screens.width, height: screens.height }
        if (later) {
            component = compiledScreen(later.file, Component.PreferSynchronous)
            // Still compiling in the background: wait for it rather than show nothing.
            if (component.status === Component.Loading)
                component = compiledScreens[later.file] = Qt.createComponent(later.file, Component.PreferSynchronous)
            properties = Object.assign(properties, later.properties)
        }
        const item = component.createObject(screens, properties)
        item.width = Qt.binding(() => screens.width)
        item.height = Qt.binding(() => screens.height)
        if (rootState.screen === ContentViewModel.Scan) {
            // The scan screen's mode is the root's, both ways.
            item.mode = Qt.binding(() => rootState.scanMode)
            item.modeChanged.connect(() => { rootState.scanMode = item.mode })
        }
        return item
    }

    // Slide: the incoming screen comes from the trailing edge and fades in while the outgoing
    // one leaves by the leading edge, fading out. Cross-fade: both stay put, the incoming one
    // fading in over the outgoing one, which stays whole until it goes.
    function placeScreens() {
        const entering = screens.current
        const leaving = screens.leaving
        const sliding = root.sliding
        const slide = sliding ? screens.width : 0
        entering.z = 1
        entering.x = Qt.binding(() => slide * (1 - root.amount))
        entering.opacity = Qt.binding(() => Math.max(0, Math.min(1, root.amount)))
        if (leaving) {
            leaving.z = 0
            leaving.x = Qt.binding(() => -slide * root.amount)
            leaving.opacity = sliding ? Qt.binding(() => Math.max(0, Math.min(1, 1 - root.amount))) : 1
        }
    }

    // Screens hear appeared() once they are in view and disappeared() before they go; only a
    // screen that has appeared is told it disappears.
    function tell(item, signalName) {
        if (item && typeof item[signalName] === "function")
            item[signalName]()
    }

    function screenArrived() {
        if (screens.current && screens.current !== screens.shown) {
            screens.shown = screens.current
            tell(screens.shown, "appeared")
        }
    }

    function finishChange() {
        if (screens.leaving) {
            if (screens.leaving === screens.shown) {
                screens.shown = null
                tell(screens.leaving, "disappeared")
            }
            screens.leaving.destroy()
            screens.leaving = null
        }
    }

    // Every tab change restarts the clock, also one that keeps the screen (4 to 0, say), since
    // the bar's selection moves with it.
    function startChange() {
        tabClock.stop()
        // A change that is still running is cut short: its outgoing screen goes at once.
        finishChange()
        previousTab = shownTab
        shownTab = rootState.tab
        sliding = rootState.transition === ContentViewModel.Slide
        tabClock.duration = sliding ? springDuration : fadeDuration
        clock = 0
        tabClock.start()
    }

    function changeScreen() {
        screens.leaving = screens.current
        screens.current = makeScreen()
        placeScreens()
    }

    Connections {
        target: rootState
        function onTabChanged() { root.startChange() }
        function onScreenChanged() { root.changeScreen() }
    }

    Component.onCompleted: {
        screens.current = makeScreen()
        placeScreens()
        Qt.callLater(rootState.appeared)
        Qt.callLater(root.screenArrived)
    }
    Component.onDestruction: tell(screens.shown, "disappeared")

    // Layer 2: the floating navigation bar, off the scan screen.
    Item {
        id: floatingNav
        objectName: "floatingNav"

        readonly property real share: (navRow.width - 4 * navRow.spacing - cameraButton.width) / 4

        // 10 points above the home indicator's safe area, as on the phone.
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 18; rightMargin: 18; bottomMargin: SafeArea.bottom + 10 }
        height: navRow.height + 12 + 8
        opacity: rootState.navigationVisible ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: !rootState.reduceMotion
            NumberAnimation { duration: root.springDuration; easing.type: Easing.OutCubic }
        }

        Shadow {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.25)
            radius: 20
            verticalOffset: 10
            cornerRadius: 30
        }

        FrostedMaterial {
            anchors.fill: parent
            radius: 30
        }

        Rectangle {
            anchors.fill: parent
            radius: 30
            color: "transparent"
            border.color: Qt.rgba(1, 1, 1, 0.3)
            border.width: 1
        }

        Row {
            id: navRow
            x: 14
            y: 12
            width: floatingNav.width - 28
            height: cameraButton.height
            spacing: 6

            NavButton { rootModel: rootState; rootView: root; width: floatingNav.share; height: navRow.height; objectName: "navHome"; index: 0; symbol: "house.fill"; title: "Inicio" }
            NavButton { rootModel: rootState; rootView: root; width: floatingNav.share; height: navRow.height; objectName: "navHistory"; index: 2; symbol: "leaf.fill"; title: "Mi finca" }

            Pressable {
                id: cameraButton
                objectName: "navCamera"
                pressedOpacity: 0.8
                pressedScale: 0.92
                width: 62
                height: 62
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: "Cámara"
                transform: Translate { y: -16 }
                onClicked: rootState.tab = 1

                contentItem: Item {
                    Shadow {
                        anchors.fill: parent
                        color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.55)
                        radius: 14
                        verticalOffset: 6
                        cornerRadius: width / 2
                    }
                    Rectangle {
                        objectName: "cameraDisc"
                        anchors.fill: parent
                        radius: width / 2
                        gradient: Gradient {
                            GradientStop { position: 0; color: Theme.gold }
                            GradientStop { position: 1; color: Theme.orange }
                        }
                    }
                    Icon {
                        anchors.centerIn: parent
                        name: "camera.fill"
                        size: TextStyle.size("title3")
                        weight: Font.Bold
                        color: Theme.deepForest
                    }
                }
            }

            NavButton { rootModel: rootState; rootView: root; width: floatingNav.share; height: navRow.height; objectName: "navProfile"; index: 3; symbol: "person.fill"; title: "Perfil" }
            NavButton {
                objectName: "navAssistant"
                rootModel: rootState
                rootView: root
                width: floatingNav.share
                height: navRow.height
                symbol: "sparkles"
                title: "Asistente"
                selectable: false
                onClicked: rootState.showAssistant = true
            }
        }
    }

    // A tab button of the bar (navButton); the assistant button is one that never shows as
    // selected.
    component NavButton: Pressable {
        id: navButton

        property ContentViewModel rootModel
        property int index: -1
        property string symbol
        property string title
        property bool selectable: true
        property Item rootView
        readonly property bool selected: selectable && rootModel !== null && rootModel.tab === index
        // 1 when selected, 0 when not, in between (and a little beyond) while the spring moves.
        readonly property real emphasis: {
            if (!selectable || !rootModel || !rootView)
                return 0
            const now = rootModel.tab
            const before = rootView.previousTab
            const moved = rootView.barAmount
            if (index === now)
                return index === before ? 1 : moved
            return index === before ? 1 - moved : 0
        }
        readonly property real tintAmount: Math.max(0, Math.min(1, emphasis))
        readonly property color tint: Qt.rgba(1 + (Theme.gold.r - 1) * tintAmount, 1 + (Theme.gold.g - 1) * tintAmount,
                                              1 + (Theme.gold.b - 1) * tintAmount, 0.85 + 0.15 * tintAmount)
        readonly property real labelScale: 1 + 0.08 * emphasis

        Accessible.ignored: true
        onClicked: if (selectable) rootModel.tab = index
        face: label

        // A tab, the one in view selected; the assistant's button is a plain button.
        AccessibleButton {
            objectName: "accessibleButton"
            anchors.fill: parent
            target: navButton
            Accessible.role: navButton.selectable ? Accessible.PageTab : Accessible.Button
            Accessible.name: navButton.title
            Accessible.selectable: navButton.selectable
            Accessible.selected: navButton.selected
            Accessible.ignored: !navButton.visible
        }

        contentItem: Item {
            Column {
                id: label
                objectName: "label"
                anchors.centerIn: parent
                spacing: 3
                scale: navButton.labelScale
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: navButton.symbol
                    size: TextStyle.size("headline")
                    weight: TextStyle.weight("headline")
                    color: navButton.tint
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: navButton.title
                    font: TextStyle.font("caption2", Font.Bold)
                    color: navButton.tint
                }
            }
        }
    }

    // The scan screen has no bar: this is its way back to the home tab.
    Pressable {
        id: scanBack
        objectName: "scanBack"
        // It comes and goes with the scan screen, at that screen's opacity.
        readonly property Item scanScreenItem: {
            for (const item of [screens.current, screens.leaving])
                if (item && item.objectName === "scanView")
                    return item
            return null
        }
        opacity: scanScreenItem ? scanScreenItem.opacity : 0
        // The scanning overlay stands in front of everything on the scan screen, this included.
        visible: opacity > 0 && !(scanScreenItem && scanScreenItem.model && scanScreenItem.model.analyzing)
        enabled: rootState.screen === ContentViewModel.Scan
        // In the status bar's strip, clear of the scan screen's own top bar.
        x: 12
        y: Math.max(4, (SafeArea.top - height) / 2)
        width: 36
        height: 36
        z: 10
        Accessible.name: "Volver al inicio"
        onClicked: rootState.tab = 0

        background: Rectangle {
            radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.4)
            border.color: Qt.rgba(1, 1, 1, 0.3)
            border.width: 1
        }
        contentItem: Icon {
            name: "chevron.backward"
            size: 22
            weight: Font.Bold
            color: "white"
        }
    }

    Sheet {
        id: assistantSheet
        objectName: "assistantSheet"
        open: rootState.showAssistant
        background: Theme.cream
        onDismissed: rootState.showAssistant = false
        contentComponent: Component { AssistantView { diagnosis: null; onCloseRequested: rootState.showAssistant = false } }
    }

    Sheet {
        id: languageSheet
        objectName: "languageSheet"
        open: rootState.showLanguage
        background: Theme.groupedBackground
        onDismissed: rootState.showLanguage = false
        contentComponent: Component {
            LanguagePickerView { onDone: rootState.languageChosen() }
        }
    }

    // Over everything, sheets included, wherever they were opened: the permission prompt
    // while a request waits.
    PermissionPrompt {
        id: permissionPrompt
        objectName: "permissionPrompt"
        parent: root.Window.window ? root.Window.window.contentItem : root
        z: 100000
        permissions: DesktopPermissions
    }

    // Modal for a screen reader too: only the question is left to read while it asks.
    AccessibleCover {
        above: permissionPrompt
        active: permissionPrompt.shown
    }
}

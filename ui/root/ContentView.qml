import QtQuick
import QtQuick.Window
import Brotela

// The root screen: the selected tab's screen under the floating navigation bar, the scan
// screen's way back home, the assistant and language sheets, and the permission prompt over
// everything.
Item {
    id: root
    objectName: "contentView"
    // Drawn into a layer of its own and that onto the window: the window's surface has another
    // colour format than the layers the frosted surfaces blur, and a software renderer compiles
    // every kind of draw once per format. Drawing everything into layers, the window is left one
    // kind of draw, the copy of this one, instead of all of them again at a first launch.
    layer.enabled: true

    property alias model: rootState
    // The change under way, as the root's state has it: a clock from 0 to 1, 1 when nothing moves.
    readonly property alias clock: rootState.clock
    readonly property alias sliding: rootState.sliding
    readonly property list<Loader> slots: [homeSlot, scanSlot, historySlot, profileSlot]
    readonly property Item currentScreen: slots[rootState.screen].item
    readonly property Item leavingScreen: rootState.leavingScreen === ContentViewModel.None ? null
                                                                                        : slots[rootState.leavingScreen].item
    readonly property Item shownScreen: rootState.shownScreen === ContentViewModel.None ? null
                                                                                    : slots[rootState.shownScreen].item

    ContentViewModel {
        id: rootState
        state: AppState
        reduceMotion: Accessibility.reduceMotion
        onChangeStarted: tabClock.restart()
    }

    NumberAnimation {
        id: tabClock
        target: rootState
        property: "clock"
        from: 0
        to: 1
        duration: rootState.changeDuration
    }

    // The root appears once the whole tree, its first screen included, is complete.
    Timer { id: appearing; interval: 0; onTriggered: rootState.appeared() }
    Component.onCompleted: appearing.start()
    Component.onDestruction: {
        for (const slot of [homeSlot, scanSlot, historySlot, profileSlot]) {
            if (slot.shown)
                slot.tell("disappeared")
        }
    }

    // Under the screens, the phone's page colour: where a moving screen is partly transparent
    // the light page shows through, never the black window.
    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    // Layer 1: the selected tab's screen and, while a change runs, the one leaving. Leaving a
    // tab destroys its screen, so returning builds it anew. Home is built with the root view;
    // once the first frame is up, the screens that are not in view are built in the
    // background, hidden, a piece between frames, and a screen that leaves is built anew the
    // same way: a tap then finds its screen made, fresh, and only has to show it. A tap that
    // comes before its screen is done finishes the build at once. The scan screen made ahead
    // waits with its camera off: the camera starts when its tab is chosen.
    Item {
        id: screens
        objectName: "screens"
        anchors.fill: parent

        TabScreen {
            id: homeSlot
            stage: rootState
            area: screens
            screen: ContentViewModel.Home
            standby: root.firstFrameShown
            sourceComponent: HomeView { objectName: "homeView" }
        }
        TabScreen {
            id: scanSlot
            stage: rootState
            area: screens
            screen: ContentViewModel.Scan
            standby: root.firstFrameShown
            source: root.laterScreens[0]
            screenName: "scanView"
            // An organ asked for (a new scan of a diagnosis) holds for the one screen the tab
            // change that follows it shows; the camera starts as the change begins, as it would
            // for a screen made by the tap.
            function enter() {
                const organ = rootState.takeScanOrgan()
                const model = scanSlot.value("model", null)
                if (organ !== "" && model)
                    model.organ = organ
                tell("appeared")
            }
            onLoaded: if (entering) enter()
            onEnteringChanged: if (entering && item) enter()
        }
        TabScreen {
            id: historySlot
            stage: rootState
            area: screens
            screen: ContentViewModel.History
            standby: root.firstFrameShown
            source: root.laterScreens[1]
            screenName: "historyView"
        }
        TabScreen {
            id: profileSlot
            stage: rootState
            area: screens
            screen: ContentViewModel.Profile
            standby: root.firstFrameShown
            source: root.laterScreens[2]
            screenName: "profileView"
        }
    }

    readonly property list<url> laterScreens: [Qt.resolvedUrl("../scan/ScanView.qml"), Qt.resolvedUrl("../history/HistoryView.qml"),
                                               Qt.resolvedUrl("../profile/ProfileView.qml")]
    // Held so that the background compilation is kept for the slot that loads it later.
    property Component compiledScan
    // The screens a tap opens over the tabs, loaded from their files when first opened so that
    // the start does without them, compiled in the background as well and held the same way: the
    // tap then only builds them.
    readonly property list<url> openedScreens: [Qt.resolvedUrl("../result/ResultView.qml"), Qt.resolvedUrl("../assistant/AssistantView.qml"),
                                                Qt.resolvedUrl("LanguagePickerView.qml")]
    property list<Component> compiledOpened
    // The first frame is on screen: from now on the screens not in view are built in the
    // background.
    property bool firstFrameShown: false

    Connections {
        id: firstFrame
        target: root.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            root.firstFrameShown = true
            root.compiledScan = Qt.createComponent(root.laterScreens[0], Component.Asynchronous)
            const compiled = []
            for (const screen of root.openedScreens)
                compiled.push(Qt.createComponent(screen, Component.Asynchronous))
            root.compiledOpened = compiled
        }
    }

    // The screens that need the root's state get it, and the scan screen's mode is the root's,
    // both ways.
    Binding { target: homeSlot.item; property: "root"; value: rootState; when: homeSlot.item !== null }
    Binding { target: homeSlot.item; property: "bottomClearance"; value: floatingNav.reach + 20; when: homeSlot.item !== null }
    Binding { target: profileSlot.item; property: "root"; value: rootState; when: profileSlot.item !== null }
    Binding { target: scanSlot.item; property: "mode"; value: rootState.scanMode; when: scanSlot.item !== null }
    Connections {
        target: scanSlot.item
        ignoreUnknownSignals: true
        function onModeChanged() { rootState.scanMode = scanSlot.value("mode", rootState.scanMode) }
    }

    // One tab's place on the stage. Slide: the incoming screen comes from the trailing edge and
    // fades in while the outgoing one leaves by the leading edge, fading out. Cross-fade: both
    // stay put, the incoming one fading in over the outgoing one, which stays whole until it
    // goes. Screens hear appeared() once they are in view and disappeared() before they go.
    //
    // A standby screen is built ahead, in the background and hidden, and built anew the same way
    // each time one of it has left the stage.
    component TabScreen: Loader {
        id: slot

        required property int screen
        required property ContentViewModel stage
        property string screenName
        // Where the screen stands while on stage.
        required property Item area
        // Made ahead while this holds.
        property bool standby: false
        readonly property bool entering: stage.screen === screen
        readonly property bool leaving: stage.leavingScreen === screen
        readonly property bool shown: stage.shownScreen === screen
        // The screen held is one that has been on stage: once off it, it goes.
        property bool spent: false
        readonly property bool ready: standby && !spent

        readonly property bool staged: entering || leaving

        // A screen made ahead waits outside the window, its build too: neither drawn nor
        // reached by a finger or a screen reader until its tab is chosen.
        parent: staged ? area : null
        width: area.width
        height: area.height
        active: staged || ready
        visible: staged
        // Made ahead in pieces between frames; a screen wanted on stage is finished at once if
        // its build is still under way. Never tied to ready, so that no order of the bindings
        // can start a build ahead in one piece.
        asynchronous: !staged
        z: entering ? 1 : 0
        // Marked from staged, not from entering: by then staged holds active up, so the screen
        // made ahead is the one shown.
        onStagedChanged: if (staged) spent = true
        Component.onCompleted: if (staged) spent = true
        // The spent screen has gone: the next is made after this change of bindings is over.
        onActiveChanged: if (!active && spent) remake.start()
        Timer {
            id: remake
            interval: 0
            onTriggered: if (!slot.staged) slot.spent = false
        }
        onShownChanged: tell(shown ? "appeared" : "disappeared")

        // The screens are loaded by file, so their signals and properties are reached by name.
        function tell(signalName: string) {
            const screen = slot.item
            if (screen && typeof screen[signalName] === "function")
                screen[signalName]()
        }
        function value(name: string, fallback) {
            const screen = slot.item
            return screen && name in screen ? screen[name] : fallback
        }

        Binding {
            target: slot.item
            when: slot.item !== null
            property: "x"
            value: (slot.entering ? slot.stage.enteringOffset : slot.stage.leavingOffset) * slot.width
        }
        Binding {
            target: slot.item
            when: slot.item !== null
            property: "opacity"
            value: slot.entering ? slot.stage.enteringOpacity : slot.stage.leavingOpacity
        }
        Binding {
            target: slot.item
            when: slot.item !== null && slot.screenName !== "" && slot.staged
            property: "objectName"
            value: slot.screenName
        }
    }

    // Layer 2: the floating navigation bar, off the scan screen.
    Item {
        id: floatingNav
        objectName: "floatingNav"

        readonly property real share: (navRow.width - 4 * navRow.spacing - cameraButton.width) / 4
        // From the window's bottom edge to the top of the raised camera button.
        readonly property real reach: floatingNav.height + floatingNav.anchors.bottomMargin + floatingNav.cameraRaise
        readonly property real cameraRaise: 16

        // 10 points above the home indicator's safe area, as on the phone.
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 18; rightMargin: 18; bottomMargin: SafeArea.bottom + 10 }
        height: navRow.height + 12 + 8
        opacity: rootState.navigationVisible ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: !rootState.reduceMotion
            NumberAnimation { duration: rootState.changeDuration; easing.type: Easing.OutCubic }
        }

        Shadow {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.25)
            radius: 20
            verticalOffset: 10
            cornerRadius: 30
        }

        // The glass is tinted deep green, not white: over the cream pages, and over the white
        // card under it on the home, a white tint left the white and gold labels at 1.5 : 1.
        // Under this tint they read at 5 : 1 or better whatever lies behind.
        // While the screens move under it, or the assistant's sheet rises over it, the bar keeps
        // the blur it had and blurs again once all is still: a moving screen is not copied and
        // halved four times more in every frame of its slide.
        FrostedMaterial {
            objectName: "barMaterial"
            anchors.fill: parent
            radius: 30
            held: rootState.clock < 1 || assistantSheet.presented
            tint: Qt.rgba(Theme.deepForest.r, Theme.deepForest.g, Theme.deepForest.b, 0.8)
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

            NavButton { rootModel: rootState; width: floatingNav.share; height: navRow.height; objectName: "navHome"; index: 0; symbol: "house.fill"; title: "Inicio" }
            NavButton { rootModel: rootState; width: floatingNav.share; height: navRow.height; objectName: "navHistory"; index: 2; symbol: "leaf.fill"; title: "Mi finca" }

            Pressable {
                id: cameraButton
                objectName: "navCamera"
                pressedOpacity: 0.8
                pressedScale: 0.92
                width: 62
                height: 62
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: "Cámara"
                transform: Translate { y: -floatingNav.cameraRaise }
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

            NavButton { rootModel: rootState; width: floatingNav.share; height: navRow.height; objectName: "navProfile"; index: 3; symbol: "person.fill"; title: "Perfil" }
            NavButton {
                objectName: "navAssistant"
                rootModel: rootState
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
        readonly property bool selected: selectable && rootModel !== null && rootModel.tab === index
        // 1 when selected, 0 when not, in between (and a little beyond) while the spring moves.
        readonly property real emphasis: selectable && rootModel !== null && index >= 0 ? rootModel.tabEmphasis[index] : 0
        readonly property real tintAmount: Math.max(0, Math.min(1, emphasis))
        readonly property color tint: Qt.rgba(1 + (Theme.gold.r - 1) * tintAmount, 1 + (Theme.gold.g - 1) * tintAmount,
                                              1 + (Theme.gold.b - 1) * tintAmount, 0.85 + 0.15 * tintAmount)
        readonly property real labelScale: 1 + 0.08 * emphasis

        Accessible.ignored: true
        onClicked: if (selectable) rootModel.tab = index
        face: label
        contentItem: labelHolder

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

        // Made outside the deferred contentItem, so that the label can be the pressed face.
        readonly property Item labelHolder: Item {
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
        // A scan screen made ahead, off the stage, takes none of it.
        readonly property Item scanScreenItem: scanSlot.staged ? scanSlot.item as Item : null
        readonly property ScanViewModel scanModel: scanSlot.value("model", null)
        opacity: scanScreenItem ? scanScreenItem.opacity : 0
        // The scanning overlay and the review and result sheets stand in front of everything on
        // the scan screen, this included: it goes with the screen's own controls.
        visible: opacity > 0 && !(scanModel && (scanModel.analyzing || scanSlot.value("controlsCovered", false)))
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
        contentSource: root.openedScreens[1]
    }
    Connections {
        target: assistantSheet.contentItem
        ignoreUnknownSignals: true
        function onCloseRequested() { rootState.showAssistant = false }
    }

    Sheet {
        id: languageSheet
        objectName: "languageSheet"
        open: rootState.showLanguage
        background: Theme.groupedBackground
        onDismissed: rootState.showLanguage = false
        contentSource: root.openedScreens[2]
    }
    Connections {
        target: languageSheet.contentItem
        ignoreUnknownSignals: true
        function onDone() { rootState.languageChosen() }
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

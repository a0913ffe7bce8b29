import QtQuick
import QtQuick.Controls
import Brotela

// The root screen: the selected tab's screen under the floating navigation bar, the scan
// screen's way back home, the assistant and language sheets, and the permission prompt over
// everything.
Item {
    id: root
    objectName: "contentView"

    property alias model: rootState
    readonly property Item currentScreen: screens.currentItem
    readonly property int springDuration: Motion.springDuration(ContentViewModel.springResponse, ContentViewModel.springDampingFraction)
    readonly property var springCurve: Motion.springCurve(ContentViewModel.springResponse, ContentViewModel.springDampingFraction)
    readonly property int fadeDuration: 250

    ContentViewModel {
        id: rootState
        state: AppState
        reduceMotion: Accessibility.reduceMotion
    }

    // Layer 1: the screen of the selected tab. Leaving a tab destroys its screen, so returning
    // builds it anew.
    StackView {
        id: screens
        objectName: "screens"
        anchors.fill: parent

        replaceEnter: rootState.transition === ContentViewModel.Slide ? slideIn : fadeIn
        replaceExit: rootState.transition === ContentViewModel.Slide ? slideOut : fadeOut

        Component.onCompleted: root.showScreen(StackView.Immediate)
    }

    Transition {
        id: slideIn
        NumberAnimation { property: "x"; from: screens.width; to: 0; duration: root.springDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: root.springCurve }
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: root.springDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: root.springCurve }
    }
    Transition {
        id: slideOut
        NumberAnimation { property: "x"; from: 0; to: -screens.width; duration: root.springDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: root.springCurve }
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: root.springDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: root.springCurve }
    }
    Transition {
        id: fadeIn
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: root.fadeDuration; easing.type: Easing.InOutQuad }
    }
    Transition {
        id: fadeOut
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: root.fadeDuration; easing.type: Easing.InOutQuad }
    }

    Component { id: homeScreen; HomeView { objectName: "homeView"; root: rootState } }
    Component { id: scanScreen; ScanView { objectName: "scanView" } }
    Component { id: historyScreen; HistoryView { objectName: "historyView" } }
    Component { id: profileScreen; ProfileView { objectName: "profileView"; root: rootState } }

    function screenComponent(screen) {
        switch (screen) {
        case ContentViewModel.Scan: return scanScreen
        case ContentViewModel.History: return historyScreen
        case ContentViewModel.Profile: return profileScreen
        default: return homeScreen
        }
    }

    function showScreen(operation) {
        const item = screens.depth === 0
                ? screens.push(screenComponent(rootState.screen), {}, operation)
                : screens.replace(screenComponent(rootState.screen), {}, operation)
        if (rootState.screen === ContentViewModel.Scan && item) {
            // The scan screen's mode is the root's, both ways.
            item.mode = Qt.binding(() => rootState.scanMode)
            item.modeChanged.connect(() => { rootState.scanMode = item.mode })
        }
    }

    Connections {
        target: rootState
        function onScreenChanged() { root.showScreen(StackView.ReplaceTransition) }
    }

    // Layer 2: the floating navigation bar, off the scan screen.
    Item {
        id: floatingNav
        objectName: "floatingNav"

        readonly property real share: (navRow.width - 4 * navRow.spacing - cameraButton.width) / 4

        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 18; rightMargin: 18; bottomMargin: 10 }
        height: navRow.height + 12 + 8
        opacity: rootState.navigationVisible ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: !rootState.reduceMotion
            NumberAnimation { duration: root.springDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: root.springCurve }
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
            backdrop: screens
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

            AbstractButton {
                id: cameraButton
                objectName: "navCamera"
                width: 62
                height: 62
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: "Cámara"
                transform: Translate { y: -16 }
                onClicked: rootState.tab = 1

                background: null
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
    component NavButton: AbstractButton {
        id: navButton

        property ContentViewModel rootModel
        property int index: -1
        property string symbol
        property string title
        property bool selectable: true
        readonly property bool selected: selectable && rootModel && rootModel.tab === index
        readonly property color tint: selected ? Theme.gold : Qt.rgba(1, 1, 1, 0.85)
        readonly property real labelScale: selected ? 1.08 : 1
        readonly property bool animated: rootModel && !rootModel.reduceMotion
        readonly property int springDuration: Motion.springDuration(ContentViewModel.springResponse, ContentViewModel.springDampingFraction)
        readonly property var springCurve: Motion.springCurve(ContentViewModel.springResponse, ContentViewModel.springDampingFraction)

        Accessible.name: title
        onClicked: if (selectable) rootModel.tab = index

        background: null
        contentItem: Item {
            Column {
                id: label
                objectName: "label"
                anchors.centerIn: parent
                spacing: 3
                scale: navButton.labelScale
                property color tint: navButton.tint

                Behavior on scale {
                    enabled: navButton.animated
                    NumberAnimation { duration: navButton.springDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: navButton.springCurve }
                }
                Behavior on tint {
                    enabled: navButton.animated
                    ColorAnimation { duration: navButton.springDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: navButton.springCurve }
                }

                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: navButton.symbol
                    size: TextStyle.size("headline")
                    weight: TextStyle.weight("headline")
                    color: label.tint
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: navButton.title
                    font: TextStyle.font("caption2", Font.Bold)
                    color: label.tint
                }
            }
        }
    }

    // The scan screen has no bar: this is its way back to the home tab.
    AbstractButton {
        id: scanBack
        objectName: "scanBack"
        visible: rootState.screen === ContentViewModel.Scan
        x: 12
        y: 12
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
        contentComponent: Component { AssistantView { diagnosis: null } }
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

    Component.onCompleted: Qt.callLater(rootState.appeared)
}

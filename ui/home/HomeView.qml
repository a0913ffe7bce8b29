pragma ComponentBehavior: Bound
import QtQuick
import Brotela

// The home screen: the hero picture under its green shade, the top bar with place and weather,
// the headline, the two scan cards that lean with a drag, the assistant card and the newest
// diagnosis, which opens its result on this screen's own navigation stack.
Item {
    id: home

    // The root state: the home screen sets tab, scanMode and showAssistant there.
    property ContentViewModel root
    // What the recent card opens; the result screen, given the record. Loaded when first
    // opened, so that the start does not load the result screen and all it draws with.
    property url resultPage: Qt.resolvedUrl("../result/ResultView.qml")
    readonly property alias viewModel: vm
    readonly property alias navigation: navigation
    // How far above the screen's bottom edge the content must end to stay clear of what floats
    // over it (the root's navigation bar); the end spacer is never under 110.
    property real bottomClearance: 0
    // Seconds since the card row was let go, while it springs back.
    property real springSeconds: 0
    // The hero picture is in (or could not be read): the window waits for it before its first
    // frame, which would otherwise show the bare shade.
    readonly property bool pictured: hero.status === Image.Ready || hero.status === Image.Error

    signal appeared()
    signal disappeared()
    // A result pushed here hears it too.
    onAppeared: navigation.appeared()
    onDisappeared: navigation.disappeared()

    HomeViewModel {
        id: vm
        state: AppState
        services: Services
        root: home.root
        reduceMotion: Accessibility.reduceMotion
    }

    PendingListModel {
        id: pendingRows
        state: AppState
        sender: PendingSender
    }

    NumberAnimation {
        id: springClock
        target: home
        property: "springSeconds"
        from: 0
        to: vm.springDuration / 1000
        duration: vm.springDuration
    }
    onSpringSecondsChanged: vm.springStep(springSeconds)

    function openResult(record) {
        navigation.push(home.resultPage, { record: record })
    }

    NavigationStack {
        id: navigation
        objectName: "homeNavigation"
        anchors.fill: parent
        background: Theme.deepForest

        initialItem: Item {
            id: page
            objectName: "homePage"
            property string title: "Inicio"
            property bool navigationBarHidden: true

            // What the frosted chip and cards blur: the picture and its shade.
            Item {
                id: backdrop
                anchors.fill: parent

                HomePicture {
                    id: hero
                    objectName: "heroImage"
                    anchors.fill: parent
                    // The screen's own height, not the page's, which comes only once the stack
                    // has laid it out.
                    screenHeight: home.height
                }
                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.rgba(Theme.deepForest.r, Theme.deepForest.g, Theme.deepForest.b, 0.25) }
                        GradientStop { position: 1; color: Qt.rgba(Theme.deepForest.r, Theme.deepForest.g, Theme.deepForest.b, 0.88) }
                    }
                }
            }

            Flickable {
                id: scroller
                objectName: "homeScroll"
                anchors.fill: parent
                contentWidth: width
                contentHeight: column.height + SafeArea.top + 44
                boundsBehavior: Flickable.DragOverBounds

                Column {
                    id: column
                    x: 22
                    y: SafeArea.top + 22
                    width: scroller.width - 44
                    spacing: 20

                    // Top bar: logo, name and place, weather chip, floating leaf.
                    Item {
                        id: topBar
                        width: parent.width
                        height: Math.max(58, names.implicitHeight)

                        LogoView {
                            id: logo
                            size: 48
                            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        }
                        Column {
                            id: names
                            anchors { left: logo.right; leftMargin: 12; right: chip.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            Text {
                                text: "Brotela"
                                font: TextStyle.font("title", Font.Bold)
                                color: "white"
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                            Text {
                                objectName: "placeLine"
                                width: parent.width
                                text: vm.placeLine
                                font: TextStyle.font("caption", Font.Bold)
                                color: Qt.rgba(1, 1, 1, 0.85)
                                wrapMode: Text.Wrap
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                        PlainButton {
                            id: chip
                            objectName: "weatherChip"
                            anchors { right: leafFrame.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                            leftPadding: 12
                            rightPadding: 12
                            topPadding: 8
                            bottomPadding: 8
                            Accessible.role: Accessible.Button
                            Accessible.name: "Tiempo " + vm.weatherText
                            Accessible.description: vm.weatherAge
                            onClicked: vm.refreshPlace()
                            background: FrostedMaterial {
                                radius: height / 2
                                backdrop: backdrop
                            }
                            contentItem: Row {
                                spacing: 5
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: vm.weatherIcon
                                    weight: Font.Bold
                                    color: "white"
                                }
                                // The forecast's age under it, so the chip leaves the place line its room.
                                Column {
                                    anchors.verticalCenter: parent.verticalCenter
                                    Text {
                                        objectName: "weatherText"
                                        text: vm.weatherText
                                        font: TextStyle.font("body", Font.Bold)
                                        color: "white"
                                    }
                                    Text {
                                        objectName: "weatherAge"
                                        visible: text !== ""
                                        text: vm.weatherAge
                                        font: TextStyle.font("caption2")
                                        color: Qt.rgba(1, 1, 1, 0.85)
                                    }
                                }
                            }
                        }
                        Item {
                            id: leafFrame
                            width: 58
                            height: 58
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            FloatingLeaf {
                                anchors.centerIn: parent
                                scale: 0.62
                            }
                        }
                    }

                    // The network and the photos waiting, in a word.
                    Rectangle {
                        objectName: "statusLine"
                        visible: vm.statusLine !== ""
                        width: statusRow.implicitWidth + 24
                        height: statusRow.implicitHeight + 12
                        radius: height / 2
                        color: Qt.rgba(0, 0, 0, 0.35)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: vm.statusLine
                        Accessible.ignored: !visible
                        Row {
                            id: statusRow
                            anchors.centerIn: parent
                            spacing: 6
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: vm.statusLine.startsWith("Sin conexión") ? "wifi.slash"
                                    : pendingRows.count > 0 ? "clock.fill" : "checkmark.circle.fill"
                                size: 15
                                color: Theme.gold
                            }
                            Text {
                                objectName: "statusText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: vm.statusLine
                                font: TextStyle.font("footnote", Font.Bold)
                                color: "white"
                            }
                        }
                    }

                    Text {
                        id: headline
                        objectName: "headline"
                        width: parent.width
                        text: "¿Qué le pasa\na tu planta?"
                        font: TextStyle.system(46, TextStyle.weightNamed("heavy"), true)
                        lineHeight: 0.95
                        color: "white"
                        Accessible.role: Accessible.Heading
                        Accessible.name: "¿Qué le pasa a tu planta?"

                        // The phone's shadow radius works as the Gaussian's deviation, as for
                        // every other shadow.
                        TextShadow {
                            z: -1
                            anchors { fill: parent; margins: -extent }
                            text: headline.text
                            font: headline.font
                            lineHeight: headline.lineHeight
                            color: Qt.rgba(0, 0, 0, 0.4)
                            deviation: 12
                            verticalOffset: 6
                        }
                    }

                    Text {
                        width: parent.width
                        text: "Foto, diagnóstico y tratamiento claro para tu finca."
                        wrapMode: Text.Wrap
                        font: TextStyle.font("title3")
                        color: Qt.rgba(1, 1, 1, 0.92)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }

                    // The two scan cards, turned about the vertical axis while a drag runs.
                    Item {
                        id: cardRow
                        objectName: "actionCards"
                        width: parent.width
                        height: Math.max(diagnoseCard.height, identifyCard.height)
                        transform: Rotation {
                            objectName: "actionCardsRotation"
                            origin.x: cardRow.width / 2
                            origin.y: cardRow.height / 2
                            axis { x: 0; y: 1; z: 0 }
                            angle: vm.tiltAngle
                        }

                        ActionCard {
                            id: diagnoseCard
                            objectName: "diagnoseCard"
                            width: (cardRow.width - 14) / 2
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "stethoscope"
                            title: "Diagnosticar"
                            subtitle: "Enfermedad y tratamiento"
                            accent: Theme.gold
                            backdrop: backdrop
                            onActivated: vm.diagnose()
                        }
                        ActionCard {
                            id: identifyCard
                            objectName: "identifyCard"
                            x: diagnoseCard.width + 14
                            width: (cardRow.width - 14) / 2
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "leaf.fill"
                            title: "Identificar"
                            subtitle: "Cultivo y órgano"
                            accent: Theme.mint
                            backdrop: backdrop
                            onActivated: vm.identify()
                        }

                        DragHandler {
                            id: tiltDrag
                            objectName: "tiltDrag"
                            target: null
                            dragThreshold: 10
                            onTranslationChanged: if (active) vm.dragChanged(translation.x, translation.y)
                            onActiveChanged: {
                                if (active) {
                                    springClock.stop()
                                    vm.dragChanged(translation.x, translation.y)
                                } else {
                                    vm.dragEnded()
                                    springClock.restart()
                                }
                            }
                        }
                    }

                    GlassCard {
                        objectName: "assistantCard"
                        width: parent.width
                        height: assistantButton.implicitHeight
                        backdrop: backdrop

                        PlainButton {
                            id: assistantButton
                            width: parent.width
                            padding: 18
                            Accessible.role: Accessible.Button
                            Accessible.name: "Pregunta a tu asistente"
                            onClicked: vm.openAssistant()
                            background: null
                            // Made outside contentItem so that its parts can be named: the
                            // objects of a deferred property are made late, and naming them
                            // would make them at once.
                            contentItem: assistantContent
                            Item {
                                id: assistantContent
                                implicitHeight: Math.max(assistantTexts.implicitHeight, 30)
                                Icon {
                                    id: sparkles
                                    anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                                    name: "sparkles"
                                    size: TextStyle.size("title2")
                                    color: Theme.gold
                                }
                                Column {
                                    id: assistantTexts
                                    anchors { left: sparkles.right; leftMargin: 14; right: arrow.left; rightMargin: 14; verticalCenter: parent.verticalCenter }
                                    spacing: 2
                                    Text {
                                        width: parent.width
                                        text: "Pregunta a tu asistente"
                                        font: TextStyle.font("headline")
                                        color: "white"
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        width: parent.width
                                        text: "Dosis, lluvia, riego y prevención"
                                        font: TextStyle.font("subheadline")
                                        color: Qt.rgba(1, 1, 1, 0.85)
                                        elide: Text.ElideRight
                                    }
                                }
                                Icon {
                                    id: arrow
                                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                    name: "arrow.up.right.circle.fill"
                                    size: TextStyle.size("title2")
                                    color: Theme.gold
                                }
                            }
                        }
                    }

                    // "Para revisar": the day-7 and day-14 checks due; absent with none.
                    FollowUpList {
                        objectName: "followUps"
                        width: parent.width
                        model: vm
                        onOpened: record => home.openResult(record)
                    }

                    Text {
                        objectName: "pendingHeading"
                        visible: pendingRows.count > 0
                        text: "Fotos por enviar"
                        font: TextStyle.font("title3", Font.Bold)
                        color: "white"
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        Accessible.ignored: !visible
                    }
                    Repeater {
                        model: pendingRows
                        PendingRow {
                            id: pendingRow
                            width: column.width
                            onSendNow: PendingSender.sendNow(pendingRow.pendingId)
                            onDiscard: PendingSender.discard(pendingRow.pendingId)
                        }
                    }

                    Text {
                        objectName: "recentTitle"
                        visible: vm.hasRecent
                        text: "Diagnóstico reciente"
                        font: TextStyle.font("title3", Font.Bold)
                        color: "white"
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        Accessible.ignored: !visible
                    }
                    RecordRow {
                        objectName: "recentRow"
                        visible: vm.hasRecent
                        width: parent.width
                        record: vm.recentRecord
                        onTapped: home.openResult(vm.recentRecord)
                    }

                    Item { width: 1; height: Math.max(110, home.bottomClearance - column.spacing - 22) }
                }
            }
        }
    }

    // One scan card (actionCard): a frosted card holding a button with icon, title and subtitle.
    component ActionCard: GlassCard {
        id: card

        property string symbol
        property string title
        property string subtitle
        property color accent
        signal activated()

        height: cardButton.implicitHeight

        PlainButton {
            id: cardButton
            width: card.width
            padding: 18
            Accessible.role: Accessible.Button
            Accessible.name: card.title
            onClicked: card.activated()
            background: null
            contentItem: Column {
                spacing: 10
                Icon {
                    name: card.symbol
                    size: TextStyle.size("title")
                    color: card.accent
                }
                Text {
                    width: parent.width
                    text: card.title
                    font: TextStyle.font("title3", Font.Bold)
                    color: "white"
                }
                Text {
                    width: parent.width
                    text: card.subtitle
                    wrapMode: Text.Wrap
                    font: TextStyle.font("caption")
                    color: Qt.rgba(1, 1, 1, 0.85)
                }
            }
        }
    }
}

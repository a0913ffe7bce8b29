import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brotela

// The assistant chat: the conversation over a cream page, the suggested questions and the
// input bar with dictation. diagnosis is the Diagnosis the chat is about, or null when
// opened from the bar; "Cerrar" asks the presenter to close through closeRequested().
Item {
    id: screen
    objectName: "assistantView"

    property var diagnosis: null
    // The phone's home-indicator strip: the input bar's white reaches under it, its controls
    // stay above it.
    property real bottomInset: SafeArea.bottom
    property bool reduceMotion: Accessibility.reduceMotion
    property alias model: viewModel
    readonly property int springDuration: Motion.springDuration(0.4, 0.85)

    signal closeRequested()
    signal appeared()
    signal disappeared()

    onAppeared: viewModel.appeared()
    onDisappeared: viewModel.disappeared()

    AssistantViewModel {
        id: viewModel
        state: AppState
        services: Services
        diagnosis: screen.diagnosis
    }

    NavigationStack {
        id: navigation
        anchors.fill: parent
        background: Theme.cream

        initialItem: Item {
            property string title: "Asistente Brotela"
            property Component toolbarLeading: Component {
                ToolbarButton {
                    objectName: "close"
                    text: "Cerrar"
                    // The navigation bar builds these buttons; this file cannot be bound (Qt 6.4 then never makes a ListView's header and footer), so they reach the screen by id.
                    // qmllint disable unqualified
                    onClicked: screen.closeRequested()
                    // qmllint enable unqualified
                }
            }
            property Component toolbarTrailing: Component {
                ToolbarButton {
                    objectName: "clearChat"
                    symbol: "trash"
                    accessibleName: "Borrar conversación"
                    // The navigation bar builds these buttons; this file cannot be bound (Qt 6.4 then never makes a ListView's header and footer), so they reach the screen by id.
                    // qmllint disable unqualified
                    onClicked: viewModel.clearChat()
                    // qmllint enable unqualified
                }
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                AssistantList {
                    id: messageList
                    objectName: "messageList"
                    assistant: viewModel
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 14
                    topMargin: 18
                    bottomMargin: 18
                    leftMargin: 18
                    rightMargin: 18
                    boundsBehavior: Flickable.StopAtBounds
                    model: viewModel.messages
                    ScrollBar.vertical: ScrollBar { }

                    header: Item {
                        id: chatHead
                        readonly property AssistantList list: chatHead.ListView.view as AssistantList
                        width: chatHead.list ? chatHead.list.rowWidth : 0
                        height: welcome.visible ? welcome.implicitHeight : 0

                        Column {
                            id: welcome
                            objectName: "welcome"
                            width: parent.width
                            visible: chatHead.list !== null && chatHead.list.assistant.chatEmpty
                            spacing: 10
                            topPadding: 18
                            bottomPadding: 18

                            FloatingLeaf {
                                scale: 0.8
                            }
                            Text {
                                width: parent.width
                                text: "Hola, soy tu asistente agrícola"
                                font: TextStyle.font("title2", Font.Bold, true)
                                color: Theme.forest
                                wrapMode: Text.WordWrap
                            }
                            Text {
                                objectName: "welcomeText"
                                width: parent.width
                                text: chatHead.list ? chatHead.list.assistant.welcomeText : ""
                                font: TextStyle.font("body")
                                color: Theme.secondaryText
                                wrapMode: Text.WordWrap
                            }
                        }
                    }

                    delegate: MessageRow {
                        id: message
                        readonly property AssistantList list: message.ListView.view as AssistantList
                        assistant: message.list ? message.list.assistant : null
                        width: message.list ? message.list.rowWidth : 0
                        sendingId: message.assistant ? message.assistant.sendingId : ""
                        failureText: message.assistant ? message.assistant.failureText : ""
                        onResendRequested: id => message.assistant.resend(id)
                    }

                    footer: Item {
                        id: chatFoot
                        readonly property AssistantList list: chatFoot.ListView.view as AssistantList
                        objectName: "typingIndicator"
                        width: chatFoot.list ? chatFoot.list.rowWidth : 0
                        visible: chatFoot.list !== null && chatFoot.list.assistant.sending
                        height: visible ? typing.implicitHeight + chatFoot.list.spacing : 0

                        // The wait, as a screen reader meets it: a status line naming it.
                        Row {
                            id: typing
                            objectName: "typingStatus"
                            y: chatFoot.list ? chatFoot.list.spacing : 0
                            spacing: 8
                            Accessible.role: Accessible.StatusBar
                            Accessible.name: "Escribiendo…"
                            Accessible.ignored: !typing.visible
                            Spinner {
                                objectName: "typingSpinner"
                                anchors.verticalCenter: parent.verticalCenter
                                running: typing.visible
                                Accessible.role: Accessible.Animation
                                Accessible.name: "Esperando la respuesta"
                                Accessible.ignored: !typing.visible
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Escribiendo…"
                                font: TextStyle.font("body")
                                color: Theme.secondaryText
                            }
                        }
                    }

                    add: Transition {
                        enabled: !screen.reduceMotion
                        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 250 }
                        NumberAnimation { property: "y"; from: messageList.contentY + messageList.height; duration: screen.springDuration; easing.type: Easing.OutCubic }
                    }
                    remove: Transition {
                        enabled: !screen.reduceMotion
                        NumberAnimation { property: "opacity"; to: 0; duration: 250 }
                        NumberAnimation { property: "y"; to: messageList.contentY + messageList.height; duration: 250 }
                    }
                    displaced: Transition {
                        enabled: !screen.reduceMotion
                        NumberAnimation { properties: "x,y"; duration: screen.springDuration; easing.type: Easing.OutCubic }
                    }

                    // The list follows the conversation: the last message's row meets the bottom
                    // edge whenever a message comes or goes, and the typing row does while an
                    // answer is awaited.
                    function showLast() {
                        if (count === 0)
                            return
                        const from = contentY
                        if (viewModel.sending)
                            positionViewAtEnd()
                        else
                            positionViewAtIndex(count - 1, ListView.End)
                        if (screen.reduceMotion)
                            return
                        follow.to = contentY
                        contentY = from
                        follow.restart()
                    }
                    NumberAnimation { id: follow; target: messageList; property: "contentY"; duration: 300; easing.type: Easing.InOutQuad }
                    onCountChanged: followEnd.restart()
                    Connections {
                        target: viewModel
                        // The typing row comes and goes, and a question that got no answer
                        // grows the failure text under it: either way the end stays in view.
                        function onSendingChanged() {
                            followEnd.restart()
                        }
                    }
                    Timer { id: followEnd; interval: 0; onTriggered: messageList.showLast() }
                    // The chat opens at its end, once the rows have their heights.
                    Timer { id: openAtEnd; interval: 0; onTriggered: messageList.positionViewAtEnd() }
                    Component.onCompleted: openAtEnd.start()
                }

                // The suggested questions, always shown.
                AssistantList {
                    id: suggestionStrip
                    objectName: "suggestions"
                    assistant: viewModel
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    Layout.bottomMargin: 8
                    Layout.preferredHeight: Math.ceil(chipMetrics.height) + 18
                    orientation: ListView.Horizontal
                    spacing: 8
                    leftMargin: 16
                    rightMargin: 16
                    boundsBehavior: Flickable.StopAtBounds
                    model: viewModel.suggestions

                    FontMetrics { id: chipMetrics; font: TextStyle.font("subheadline") }

                    // The strip fades out at its trailing edge while more chips lie beyond it,
                    // so the cut-off chip reads as "there is more this way".
                    Rectangle {
                        objectName: "suggestionsFade"
                        parent: suggestionStrip
                        z: 1
                        anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
                        width: 48
                        visible: suggestionStrip.contentX + suggestionStrip.width
                                 < suggestionStrip.originX + suggestionStrip.contentWidth - 1
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: Qt.rgba(Theme.cream.r, Theme.cream.g, Theme.cream.b, 0) }
                            GradientStop { position: 1; color: Theme.cream }
                        }
                    }

                    delegate: AbstractButton {
                        id: chip
                        required property string modelData
                        objectName: "suggestion_" + modelData
                        text: modelData
                        leftPadding: 14
                        rightPadding: 14
                        topPadding: 9
                        bottomPadding: 9
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData
                        onClicked: (chip.ListView.view as AssistantList).assistant.tapSuggestion(chip.modelData)

                        contentItem: Text {
                            text: chip.text
                            font: TextStyle.font("subheadline")
                            color: Theme.blue
                            opacity: chip.down ? 0.5 : 1
                        }
                        background: Rectangle {
                            radius: height / 2
                            color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.35)
                        }
                    }
                }

                // The input bar, white down to the window's edge.
                Rectangle {
                    objectName: "inputBar"
                    Layout.fillWidth: true
                    Layout.preferredHeight: inputRow.implicitHeight + 28 + screen.bottomInset
                    color: "white"

                    RowLayout {
                        id: inputRow
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
                        spacing: 10

                        InputButton {
                            objectName: "microphone"
                            symbol: viewModel.listening ? "stop.circle.fill" : "mic.fill"
                            symbolSize: TextStyle.size("title3")
                            fill: viewModel.listening ? Theme.red : Theme.forest
                            symbolColor: "white"
                            Accessible.name: viewModel.listening ? "Detener dictado" : "Dictar pregunta"
                            onClicked: viewModel.toggleListening()
                        }

                        Rectangle {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignVCenter
                            Layout.preferredHeight: Math.min(field.implicitHeight, field.topPadding + field.bottomPadding + 4 * fieldMetrics.lineSpacing)
                            radius: 5
                            color: "white"
                            border.color: Qt.rgba(0, 0, 0, 0.2)
                            border.width: 1

                            FontMetrics { id: fieldMetrics; font: field.font }

                            ScrollView {
                                anchors.fill: parent
                                clip: true
                                TextArea {
                                    id: field
                                    objectName: "questionField"
                                    onTextChanged: if (text !== viewModel.input) viewModel.input = text
                                    // Both ways without a binding, which typing into the field would break.
                                    Connections {
                                        target: viewModel
                                        function onInputChanged() {
                                            if (field.text !== viewModel.input)
                                                field.text = viewModel.input
                                        }
                                    }
                                    placeholderText: viewModel.listening ? "Escuchando…" : "Pregunta sobre tu cultivo"
                                    placeholderTextColor: Theme.secondaryText
                                    font: TextStyle.font("body")
                                    color: "black"
                                    wrapMode: TextEdit.Wrap
                                    leftPadding: 7
                                    rightPadding: 7
                                    topPadding: 6
                                    bottomPadding: 6
                                    background: null
                                    Accessible.role: Accessible.EditableText
                                    Accessible.name: "Pregunta"
                                }
                            }
                        }

                        InputButton {
                            objectName: "send"
                            symbol: "arrow.up"
                            symbolSize: TextStyle.size("headline")
                            symbolWeight: TextStyle.weight("headline")
                            fill: Theme.gold
                            symbolColor: Theme.deepForest
                            enabled: viewModel.canSend
                            Accessible.name: "Enviar"
                            onClicked: viewModel.send()
                        }
                    }
                }
            }
        }
    }

    // The phone's small activity spinner: eight spokes fading round the circle, the brightest
    // stepping on an eighth of a turn at a time (still under reduce motion).
    component Spinner: Item {
        id: spinner
        property bool running: true
        property int phase: 0
        implicitWidth: 20
        implicitHeight: 20
        rotation: phase * 45

        Repeater {
            model: 8
            Rectangle {
                id: spoke
                required property int index
                x: (parent.width - width) / 2
                width: Math.max(2, parent.width * 0.11)
                height: parent.height * 0.3
                radius: width / 2
                color: Theme.secondaryText
                // The trail fades behind the leading spoke, against the turn.
                opacity: 1 - 0.8 * spoke.index / 8
                transform: Rotation {
                    origin.x: spoke.width / 2
                    origin.y: spoke.parent.height / 2
                    angle: -45 * spoke.index
                }
            }
        }

        Timer {
            interval: 125
            repeat: true
            running: spinner.running && spinner.visible && !Accessibility.reduceMotion
            onTriggered: spinner.phase = (spinner.phase + 1) % 8
        }
    }

    // A round icon button of the input bar: the symbol with 12 points around it on a disc.
    // Its node in the accessibility tree says when it cannot be used, as its look does.
    component InputButton: AbstractButton {
        id: round
        property string symbol
        property real symbolSize: TextStyle.size("body")
        property int symbolWeight: Font.Normal
        property color fill
        property color symbolColor
        padding: 12
        Layout.alignment: Qt.AlignVCenter
        Accessible.role: Accessible.Button
        implicitWidth: Math.max(implicitContentWidth, implicitContentHeight) + 2 * padding
        implicitHeight: implicitWidth
        opacity: enabled ? 1 : 0.4
        Accessible.ignored: true

        AccessibleButton {
            objectName: "accessibleButton"
            anchors.fill: parent
            target: round
            Accessible.role: Accessible.Button
            Accessible.name: round.Accessible.name
        }

        contentItem: Icon {
            name: round.symbol
            size: round.symbolSize
            weight: round.symbolWeight
            color: round.symbolColor
        }
        background: Rectangle {
            radius: width / 2
            color: round.fill
            opacity: round.down ? 0.8 : 1
        }
    }

    // One message: the farmer's on the trailing side in forest, the assistant's on the leading
    // side in white with its copy, read and pause buttons.
    component MessageRow: Item {
        id: row
        // The row's place in the chat, which its y tells only once the list has stopped moving.
        required property int index
        required property string messageId
        required property string content
        required property bool isUser
        required property bool unsent
        property AssistantViewModel assistant
        // A question without an answer that is not on its way now: the failure text and the
        // way to send it again stand under it.
        property string sendingId
        property string failureText
        readonly property bool failed: isUser && unsent && sendingId !== messageId
        signal resendRequested(string id)
        objectName: "message_" + messageId
        implicitHeight: bubble.height + (failed ? failure.height + 8 : 0)

        Shadow {
            x: bubble.x
            y: bubble.y
            width: bubble.width
            height: bubble.height
            color: Qt.rgba(0, 0, 0, 0.07)
            radius: 8
            verticalOffset: 4
            cornerRadius: 20
        }

        Rectangle {
            id: bubble
            objectName: "bubble"
            readonly property real maxWidth: row.width - 16
            x: row.isUser ? row.width - width : 0
            width: Math.min(maxWidth, Math.max(messageText.implicitWidth, actions.visible ? actions.width : 0) + 28)
            height: bubbleColumn.implicitHeight + 28
            radius: 20
            color: row.isUser ? Theme.forest : "white"

            Column {
                id: bubbleColumn
                x: 14
                y: 14
                width: bubble.width - 28
                spacing: 8

                Text {
                    id: messageText
                    objectName: "messageText"
                    width: parent.width
                    text: row.content
                    textFormat: Text.PlainText
                    font: TextStyle.font("body")
                    color: row.isUser ? "white" : "black"
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.failed ? text + ". Sin enviar" : text
                }

                // The small symbols keep their places in the bubble; each one's touch target
                // is 44 points square around it, reaching past the row into the gap above and
                // the bubble's padding below.
                Item {
                    id: actions
                    visible: !row.isUser
                    width: actionRow.width - 2 * actionRow.overhang
                    height: actionRow.symbolSide
                    Row {
                        id: actionRow
                        readonly property real symbolSide: Math.ceil(TextStyle.size("caption") * 1.2)
                        readonly property real overhang: (44 - symbolSide) / 2
                        x: -overhang
                        y: -overhang
                        BubbleAction { objectName: "copy"; symbol: "doc.on.doc"; Accessible.name: "Copiar"; onClicked: row.assistant.copy(row.content) }
                        BubbleAction { objectName: "speak"; symbol: "speaker.wave.2.fill"; Accessible.name: "Leer en voz alta"; onClicked: row.assistant.speak(row.content) }
                        BubbleAction { objectName: "pause"; symbol: "pause.fill"; Accessible.name: "Pausar lectura"; onClicked: row.assistant.pause() }
                    }
                }
            }
        }

        Shadow {
            visible: row.failed
            x: failure.x
            y: failure.y
            width: failure.width
            height: failure.height
            color: Qt.rgba(0, 0, 0, 0.07)
            radius: 8
            verticalOffset: 4
            cornerRadius: 20
        }

        // What the assistant could not say, on the assistant's side, and the farmer's way to
        // try again.
        Rectangle {
            id: failure
            objectName: "failure"
            visible: row.failed
            y: bubble.height + 8
            width: Math.min(row.width - 16, Math.max(failureText.implicitWidth, sendAgain.implicitWidth) + 28)
            height: failureColumn.implicitHeight + 28
            radius: 20
            color: "white"

            Column {
                id: failureColumn
                x: 14
                y: 14
                width: failure.width - 28
                spacing: 8

                Text {
                    id: failureText
                    objectName: "failureText"
                    width: parent.width
                    text: row.failureText
                    textFormat: Text.PlainText
                    font: TextStyle.font("body")
                    color: "black"
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                AbstractButton {
                    id: sendAgain
                    objectName: "sendAgain"
                    text: "Enviar de nuevo"
                    implicitHeight: Math.max(44, implicitContentHeight)
                    implicitWidth: implicitContentWidth
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    onClicked: row.resendRequested(row.messageId)
                    contentItem: Text {
                        text: sendAgain.text
                        font: TextStyle.font("headline")
                        color: Theme.blue
                        verticalAlignment: Text.AlignVCenter
                        opacity: sendAgain.down ? 0.5 : 1
                    }
                    background: null
                }
            }
        }
    }

    component BubbleAction: AbstractButton {
        id: action
        property string symbol
        implicitWidth: 44
        implicitHeight: 44
        padding: 0
        Accessible.role: Accessible.Button
        contentItem: Icon {
            name: action.symbol
            size: TextStyle.size("caption")
            color: Theme.blue
            opacity: action.down ? 0.5 : 1
        }
        background: null
    }
}

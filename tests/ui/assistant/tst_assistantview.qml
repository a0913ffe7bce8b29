import QtQuick
import QtTest
import Brotela
import BrotelaTest

// The assistant chat against the stand-in: a typed question, its answer and chips, and the
// trash button bringing the welcome block back; the root's sheet opening and closing it; in a
// long chat the typing row in view; a question that got no answer kept and sent again.
Item {
    id: stage
    width: 390
    height: 844

    TestCase {
        id: testCase
        name: "AssistantView"
        when: windowShown

        Component {
            id: assistantComponent
            AssistantView { width: 390; height: 804 }
        }

        Component {
            id: contentComponent
            ContentView { width: 390; height: 844 }
        }

        function init() {
            Fixture.setBackend("standin")
            Fixture.storeLanguage("es")
            AppState.voiceEnabled = false
            const cleaner = createTemporaryObject(assistantComponent, stage)
            cleaner.model.clearChat()
            cleaner.destroy()
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        // The message rows on screen, in the chat's order: [{content, isUser}]. Not by their y:
        // rows slide in from the bottom, so while an answer arrives its row and the question's
        // may still stand level.
        function rows(view) {
            const list = child(view, "messageList")
            const found = []
            for (let i = 0; i < list.contentItem.children.length; ++i) {
                const row = list.contentItem.children[i]
                if (row.objectName.startsWith("message_"))
                    found.push(row)
            }
            found.sort((a, b) => a.index - b.index)
            return found
        }

        function test_askByTypingThenClear() {
            const view = createTemporaryObject(assistantComponent, stage)
            verify(view)
            waitForRendering(view)
            const welcome = child(view, "welcome")
            verify(welcome.visible)
            compare(child(view, "welcomeText").text,
                    "Pregúntame por enfermedades, plagas, dosis, lluvia, riego y prevención en " + AppState.province + ".")

            const send = child(view, "send")
            verify(!send.enabled)
            const field = child(view, "questionField")
            mouseClick(field)
            keyClick(Qt.Key_L)
            compare(view.model.input, "l")
            field.text = "¿Llueve mañana? ¿Puedo tratar?"
            verify(send.enabled)
            mouseClick(send)

            tryCompare(view.model, "sending", false, 10000)
            compare(view.model.messages.count, 2)
            compare(field.text, "")
            tryVerify(() => !welcome.visible)
            tryVerify(() => rows(view).length === 2)
            const shown = rows(view)
            compare(shown[0].content, "¿Llueve mañana? ¿Puedo tratar?")
            verify(shown[0].isUser)
            verify(!shown[1].isUser)
            verify(shown[1].content.startsWith("En " + AppState.province), shown[1].content)
            verify(child(shown[1], "speak").visible)
            verify(!child(shown[0], "speak").visible)
            // The stand-in's follow-up questions replace the three defaults.
            const chip = findChild(view, "suggestion_¿Qué dosis uso en una mochila de 15 L?")
            verify(chip, "a chip from the answer")
            verify(findChild(view, "suggestion_¿Qué hago si llueve mañana?") === null)

            mouseClick(child(view, "clearChat"))
            compare(view.model.messages.count, 0)
            tryVerify(() => welcome.visible)
            tryVerify(() => rows(view).length === 0)
            verify(findChild(view, "suggestion_¿Qué dosis uso en una mochila de 15 L?") !== null)
        }

        function test_chipSendsAtOnce() {
            const view = createTemporaryObject(assistantComponent, stage)
            waitForRendering(view)
            mouseClick(child(view, "suggestion_¿Qué hago si llueve mañana?"))
            verify(view.model.sending)
            verify(child(view, "typingIndicator").visible)
            tryCompare(view.model, "sending", false, 10000)
            tryVerify(() => rows(view).length === 2)
            compare(rows(view)[0].content, "¿Qué hago si llueve mañana?")
        }

        function test_typingRowScrollsIntoViewInALongChat() {
            Fixture.fillChat(40)
            Fixture.setBackend("silent")
            const view = createTemporaryObject(assistantComponent, stage)
            waitForRendering(view)
            const list = child(view, "messageList")
            child(view, "questionField").text = "¿Y si llueve toda la semana?"
            mouseClick(child(view, "send"))
            verify(view.model.sending)
            const typing = child(view, "typingIndicator")
            tryVerify(() => {
                const top = typing.mapToItem(list, 0, 0).y
                return typing.visible && top >= 0 && top + typing.height <= list.height + 1
            }, 3000, "the typing row is within the message area")
            Fixture.setBackend("standin")
        }

        function test_unansweredQuestionIsKeptAndSentAgain() {
            Fixture.setBackend("refusing")
            const view = createTemporaryObject(assistantComponent, stage)
            waitForRendering(view)
            child(view, "questionField").text = "¿Cuándo cosecho el cacao?"
            mouseClick(child(view, "send"))
            tryCompare(view.model, "sending", false, 10000)
            compare(view.model.messages.count, 1)
            tryVerify(() => rows(view).length === 1)
            const question = rows(view)[0]
            verify(question.isUser)
            const failure = child(question, "failure")
            tryVerify(() => failure.visible)
            compare(child(question, "failureText").text,
                    "No pude responder ahora mismo. Revisa tu conexión y vuelve a intentarlo.")
            const again = child(question, "sendAgain")
            compare(again.Accessible.name, "Enviar de nuevo")
            verify(again.height >= 44)
            const list = child(view, "messageList")
            tryVerify(() => {
                const bottom = again.mapToItem(list, 0, again.height).y
                return bottom > 0 && bottom <= list.height + 1
            }, 3000, "the way to send it again is in view")

            Fixture.setBackend("standin")
            mouseClick(again)
            tryCompare(view.model, "sending", false, 10000)
            compare(view.model.messages.count, 2)
            tryVerify(() => rows(view).length === 2)
            verify(!failure.visible)
            verify(!rows(view)[1].isUser)
        }

        function test_rootSheetOpensTheChatAndCerrarClosesIt() {
            const root = createTemporaryObject(contentComponent, stage)
            waitForRendering(root)
            root.model.showLanguage = false
            root.model.showAssistant = true
            const sheet = child(root, "assistantSheet")
            tryVerify(() => sheet.contentItem !== null)
            const view = sheet.contentItem
            compare(view.objectName, "assistantView")
            verify(view.model.diagnosis === undefined)
            tryCompare(child(sheet, "sheetPanel"), "y", sheet.topGap)
            mouseClick(child(view, "close"))
            verify(!root.model.showAssistant)
            tryCompare(sheet, "presented", false)
        }
    }
}

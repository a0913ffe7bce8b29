import QtQuick
import QtTest
import Brotela
import BrotelaTest

// The accessibility tree as a screen reader reads it, over the real screens: what a sheet, a
// prompt or a pushed page covers is out of it and comes back, chosen chips and tabs read as
// chosen, titles are headings, the voice rate slider tells its range and steps, the profile
// names its controls, and the assistant's wait and its send button tell their state.
Item {
    id: stage
    width: 390
    height: 844

    Component {
        id: contentComponent
        ContentView { width: 390; height: 844 }
    }

    Component {
        id: resultComponent
        ResultView { anchors.fill: parent }
    }

    Component {
        id: scanComponent
        ScanView { width: 390; height: 844; mode: "Diagnosticar" }
    }

    Component {
        id: assistantComponent
        AssistantView { width: 390; height: 804 }
    }

    TestCase {
        id: testCase
        name: "AccessibilityTree"
        when: windowShown

        function initTestCase() {
            verify(AccessibleTree.active, "needs a screen reader's bus: run under with-accessibility-bus")
        }

        function init() {
            Accessibility.reduceMotion = true
            Fixture.storeLanguage("es")
            Fixture.clearHistory()
            AppState.voiceEnabled = false
        }

        function cleanup() {
            Accessibility.reduceMotion = false
            Fixture.clearHistory()
            Fixture.clearPending()
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        // The nodes a screen reader can land on: in the tree and shown.
        function shown(item) {
            return AccessibleTree.nodes(item).filter(node => !node.invisible)
        }

        function shownNamed(item, name) {
            return shown(item).filter(node => node.name === name)
        }

        function reachable(item, name) {
            return shownNamed(item, name).length > 0
        }

        function makeContent(tab) {
            const view = createTemporaryObject(contentComponent, stage)
            verify(view)
            waitForRendering(view)
            if (tab !== undefined) {
                view.model.tab = tab
                tryCompare(view, "clock", 1)
                tryCompare(view, "leavingScreen", null)
            }
            return view
        }

        function sheetUp(sheet) {
            tryCompare(sheet, "presented", true)
            tryVerify(() => sheet.contentItem !== null)
            tryCompare(child(sheet.presentation, "sheetPanel"), "offset", 0)
            tryCompare(child(sheet.presentation, "sheetPanel"), "opacity", 1)
        }

        // Each way something comes over a screen: what it covers, a control of its own, how it
        // comes and goes. A covered name is checked reachable before, so a misspelt one fails.
        function test_coveredLeavesTheTree_data() {
            return [
                { tag: "assistant sheet over a result", scene: "resultAssistant",
                  covered: ["Marcar tratamiento aplicado", "Preguntar a la asistente"], over: ["Enviar", "Cerrar"] },
                { tag: "assistant sheet over the bar", scene: "barAssistant",
                  covered: ["Inicio", "Mi finca", "Cámara", "Perfil", "Asistente"], over: ["Asistente Brotela", "Cerrar"] },
                { tag: "result pushed over the history", scene: "historyPush",
                  covered: ["row", "Buscar cultivo o enfermedad"], over: ["Volver a Mi finca", "Marcar tratamiento aplicado"] },
                // The assistant opened and closed again over a pushed result: the push still
                // covers the history.
                { tag: "assistant come and gone over a pushed result", scene: "historyPushAssistant",
                  covered: ["row", "Buscar cultivo o enfermedad"], over: ["Volver a Mi finca", "Marcar tratamiento aplicado"] },
                { tag: "permission prompt over home", scene: "prompt",
                  covered: ["Diagnosticar", "Inicio"], over: [] },
                // Covers that overlap: the sheet under the prompt goes first, the prompt still
                // covers home.
                { tag: "permission prompt staying as the sheet under it goes", scene: "sheetThenPrompt",
                  covered: ["Diagnosticar", "Inicio"], over: [] },
            ]
        }

        function test_coveredLeavesTheTree(data) {
            let root
            let open
            let close
            const covered = data.covered.slice()
            const over = data.over.slice()
            if (data.scene === "resultAssistant") {
                root = createTemporaryObject(resultComponent, stage, { record: ResultFixtures.fullRecord() })
                waitForRendering(root)
                const sheet = child(root, "resultAssistantSheet")
                open = () => { root.model.showAssistant = true; sheetUp(sheet) }
                close = () => { root.model.showAssistant = false; tryCompare(sheet, "presented", false) }
            } else if (data.scene === "barAssistant") {
                root = makeContent()
                const sheet = child(root, "assistantSheet")
                open = () => { root.model.showAssistant = true; sheetUp(sheet) }
                close = () => { root.model.showAssistant = false; tryCompare(sheet, "presented", false) }
            } else if (data.scene.startsWith("historyPush")) {
                Fixture.addRecord("Mazorca negra", "Cacao", 0.9, false)
                Fixture.addRecord("Sigatoka negra", "Plátano", 0.8, false)
                root = makeContent(2)
                const history = root.currentScreen
                const row = child(history, "recordRow_0")
                covered[0] = AccessibleTree.node(row).name
                verify(covered[0].startsWith("Sigatoka negra"), covered[0])
                covered.push(AccessibleTree.node(child(history, "recordRow_1")).name)
                open = () => {
                    mouseClick(row)
                    tryCompare(history.navigation, "depth", 2)
                    tryCompare(history.navigation.currentItem, "x", 0)
                    if (data.scene !== "historyPushAssistant")
                        return
                    const result = history.navigation.currentItem
                    const sheet = child(result, "resultAssistantSheet")
                    result.model.showAssistant = true
                    sheetUp(sheet)
                    result.model.showAssistant = false
                    tryCompare(sheet, "presented", false)
                }
                close = () => { history.navigation.pop(); tryCompare(history.navigation, "depth", 1) }
            } else {
                root = makeContent()
                const prompt = child(root, "permissionPrompt")
                const sheet = child(root, "assistantSheet")
                open = () => {
                    if (data.scene === "sheetThenPrompt") {
                        root.model.showAssistant = true
                        sheetUp(sheet)
                    }
                    Fixture.askForLocation()
                    tryCompare(prompt, "opacity", 1)
                    root.model.showAssistant = false
                    tryCompare(sheet, "presented", false)
                    over.push(AccessibleTree.node(child(prompt, "denyButton")).name)
                    verify(over[0] !== "")
                }
                close = () => { mouseClick(child(prompt, "denyButton")); tryCompare(prompt, "visible", false) }
            }

            for (const name of covered)
                verify(reachable(root, name), "reachable before: " + name)
            open()
            // Out of the tree, not merely hidden in it.
            const inTree = AccessibleTree.nodes(root)
            for (const name of covered)
                verify(!inTree.some(node => node.name === name), "covered: " + name)
            for (const name of over)
                verify(reachable(root, name), "over: " + name)
            // What a screen reader can land on has a place on the screen.
            for (const node of shown(root))
                verify(node.width > 0 && node.height > 0, "extents of " + node.name + " (" + node.objectName + ")")
            close()
            for (const name of covered)
                verify(reachable(root, name), "back: " + name)
        }

        // A chip, tab or row that is chosen reads as chosen, from the start and after a tap, and
        // follows a choice made elsewhere.
        function test_chosenReadsAsChosen_data() {
            return [
                { tag: "mode chips", scene: "scan", chosen: "Diagnosticar", other: "Identificar", state: "checked", role: Accessible.RadioButton },
                { tag: "organ chips", scene: "scan", chosen: "Hoja", other: "Fruto", state: "checked", role: Accessible.RadioButton },
                { tag: "tab bar", scene: "content", chosen: "Inicio", other: "Mi finca", state: "selected", role: Accessible.PageTab },
                { tag: "language chooser", scene: "chooser", chosen: "Español", other: "Français", state: "selected", role: Accessible.Button },
            ]
        }

        function test_chosenReadsAsChosen(data) {
            let root
            let elsewhere
            if (data.scene === "scan") {
                root = createTemporaryObject(scanComponent, stage)
                waitForRendering(root)
                elsewhere = () => {
                    if (data.tag === "mode chips")
                        root.mode = "Diagnosticar"
                    else
                        root.model.organ = "leaf"
                }
            } else if (data.scene === "content") {
                root = makeContent()
                elsewhere = () => { root.model.tab = 0 }
            } else {
                Fixture.forgetLanguage()
                root = makeContent()
                sheetUp(child(root, "languageSheet"))
                elsewhere = null
            }
            // The scan screen's title also reads "Diagnosticar": the chip is the one with the role.
            const state = (name) => {
                const nodes = shownNamed(root, name).filter(node => node.role === data.role)
                compare(nodes.length, 1, name)
                return nodes[0][data.state]
            }
            verify(state(data.chosen), data.chosen)
            verify(!state(data.other), data.other)
            if (!elsewhere)
                return
            const other = shownNamed(root, data.other).filter(node => node.role === data.role)[0]
            mouseClick(other.item)
            tryVerify(() => state(data.other), 3000, data.other + " after a tap")
            verify(!state(data.chosen), data.chosen + " after a tap")
            // A second tap on the chosen one keeps it chosen.
            mouseClick(other.item)
            verify(state(data.other))
            elsewhere()
            tryVerify(() => state(data.chosen), 3000, data.chosen + " chosen elsewhere")
            verify(!state(data.other))
        }

        // The profile's language list reads the language in use as the checked entry.
        function test_languageMenuChecksTheCurrentOne() {
            const view = makeContent(3)
            mouseClick(child(view.currentScreen, "languagePicker"))
            const entry = code => {
                let found = null
                tryVerify(() => {
                    found = shown(view).find(node => node.objectName === "pickerEntry_" + code)
                    return found !== undefined
                }, 3000, code)
                return found
            }
            const spanish = entry("es")
            compare(spanish.role, Accessible.MenuItem)
            verify(spanish.name.includes("Español"), spanish.name)
            verify(spanish.checked)
            verify(!entry("fr").checked)
            keyClick(Qt.Key_Escape)
        }

        // Each screen's title is one heading a screen reader can jump to, with a place.
        function test_titlesAreHeadings_data() {
            return [
                // With an entry: the empty state's own "Mi finca" is not shown.
                { tag: "Mi finca", tab: 2, title: "Mi finca", push: false, entry: true },
                { tag: "Perfil", tab: 3, title: "Perfil" },
                { tag: "Asistente Brotela", tab: 0, assistant: true, title: "Asistente Brotela" },
                { tag: "Resultado", tab: 2, push: true, title: "Resultado" },
            ]
        }

        function test_titlesAreHeadings(data) {
            if (data.push || data.entry)
                Fixture.addRecord("Mazorca negra", "Cacao", 0.9, false)
            const view = makeContent(data.tab)
            if (data.assistant) {
                view.model.showAssistant = true
                sheetUp(child(view, "assistantSheet"))
            }
            if (data.push) {
                const history = view.currentScreen
                mouseClick(child(history, "recordRow_0"))
                tryCompare(history.navigation, "depth", 2)
                tryCompare(history.navigation.currentItem, "x", 0)
            }
            const headings = shown(view).filter(node => node.role === Accessible.Heading && node.name === data.title)
            compare(headings.length, 1)
            verify(headings[0].width > 0 && headings[0].height > 0)
        }

        // The voice rate slider tells its range and value, and a screen reader's steps move the
        // stored rate, never past the ends.
        function test_rateSliderTellsItsRange() {
            AppState.voiceRate = 0.5
            const view = makeContent(3)
            const sliders = shownNamed(view, "Velocidad")
            compare(sliders.length, 1)
            const slider = sliders[0]
            compare(slider.role, Accessible.Slider)
            fuzzyCompare(slider.minimum, 0.35, 1e-9)
            fuzzyCompare(slider.maximum, 0.65, 1e-9)
            fuzzyCompare(slider.value, 0.5, 1e-9)
            verify(slider.step > 0 && slider.step <= 0.05, "step " + slider.step)
            const item = slider.item
            verify(AccessibleTree.act(item, AccessibleTree.increaseAction()))
            fuzzyCompare(AppState.voiceRate, 0.5 + slider.step, 1e-9)
            fuzzyCompare(AccessibleTree.node(item).value, AppState.voiceRate, 1e-9)
            AppState.voiceRate = 0.64
            verify(AccessibleTree.act(item, AccessibleTree.increaseAction()))
            fuzzyCompare(AppState.voiceRate, 0.65, 1e-9)
            AppState.voiceRate = 0.5
        }

        // The profile's controls are all named, and its texts are texts, not buttons.
        function test_profileNamesItsControls() {
            const view = makeContent(3)
            const nodes = shown(view)
            const buttons = nodes.filter(node => node.role === Accessible.Button)
            verify(buttons.length > 0)
            for (const button of buttons)
                verify(button.name !== "", "a button without a name: " + button.objectName)
            const texts = ["Brotela", view.currentScreen.model.version,
                           "Centra los síntomas dentro del marco, con buena luz y sin mover el teléfono."]
            for (const text of texts) {
                const found = nodes.filter(node => node.name === text)
                compare(found.length, 1, text)
                compare(found[0].role, Accessible.StaticText, text)
            }
        }

        // "Enviar" reads as unavailable while there is nothing to send, and a screen reader's
        // press then sends nothing; the wait for an answer is a status line with its spinner.
        function test_sendStateAndTheWait() {
            const view = createTemporaryObject(assistantComponent, stage)
            verify(view)
            view.model.clearChat()
            waitForRendering(view)
            // The send button's node in the tree, as a screen reader meets it.
            const send = child(child(view, "send"), "accessibleButton")
            const sendNode = () => {
                const nodes = shownNamed(view, "Enviar")
                compare(nodes.length, 1)
                compare(nodes[0].role, Accessible.Button)
                verify(nodes[0].width >= 44 && nodes[0].height >= 44)
                return nodes[0]
            }
            verify(sendNode().disabled)
            AccessibleTree.act(send, AccessibleTree.pressAction())
            compare(view.model.messages.count, 0)
            verify(!view.model.sending)
            verify(!reachable(view, "Escribiendo…"))

            child(view, "questionField").text = "¿Cuándo siembro?"
            verify(!sendNode().disabled)
            verify(AccessibleTree.act(send, AccessibleTree.pressAction()))
            verify(view.model.sending)
            const status = shownNamed(view, "Escribiendo…")
            compare(status.length, 1)
            compare(status[0].role, Accessible.StatusBar)
            const spinners = shown(view).filter(node => node.role === Accessible.Animation)
            compare(spinners.length, 1)
            verify(spinners[0].width >= 20 && spinners[0].height >= 20)
            tryCompare(view.model, "sending", false, 10000)
            verify(!reachable(view, "Escribiendo…"))
            view.model.clearChat()
        }

        // On every tab and in the assistant, nothing hidden lingers in the tree: every node has a
        // place on the screen, and every button a name. "Borrar búsqueda" is there only while
        // there is text to clear. A waiting photo's card asks before discarding: its question
        // and answers are there only while it asks, its own buttons only while it does not; a
        // day-7 check has no "Escanear".
        function test_treeHoldsOnlyWhatIsDrawn_data() {
            return [
                { tag: "Inicio", tab: 0 },
                { tag: "scan", tab: 1 },
                { tag: "Mi finca", tab: 2, search: true },
                { tag: "Perfil", tab: 3 },
                { tag: "Asistente", tab: 0, assistant: true },
                { tag: "Mi finca with a photo waiting", tab: 2, pending: true, search: true },
                { tag: "Inicio with a photo waiting", tab: 0, pending: true },
                { tag: "Inicio with checks due", tab: 0, followUps: true },
            ]
        }

        function test_treeHoldsOnlyWhatIsDrawn(data) {
            Fixture.addRecord("Mazorca negra", "Cacao", 0.9, true)
            // Turned down by the service: it waits for the farmer and is never sent meanwhile.
            if (data.pending)
                Fixture.addPending("Litoral", true)
            if (data.followUps) {
                Fixture.addRecordDaysAgo("Roya", "leaf", 7)
                Fixture.addRecordDaysAgo("Monilia", "fruit", 14)
            }
            const view = makeContent(data.tab)
            if (data.assistant) {
                view.model.showAssistant = true
                sheetUp(child(view, "assistantSheet"))
            }
            const check = () => {
                const nodes = AccessibleTree.nodes(view)
                verify(nodes.length > 3)
                for (const node of nodes) {
                    verify(!node.invisible, "hidden but in the tree: " + node.name + " (" + node.objectName + ")")
                    verify(node.width > 0 && node.height > 0, "extents of " + node.name + " (" + node.objectName + ")")
                    if (node.role === Accessible.Button)
                        verify(node.name !== "", "a button without a name: " + node.objectName)
                }
            }
            check()
            if (data.pending) {
                if (data.tab === 0) {
                    // Below the fold on home: brought up to be tapped.
                    const scroller = child(view.currentScreen, "homeScroll")
                    scroller.contentY = scroller.contentHeight - scroller.height
                    waitForRendering(view)
                }
                const row = child(view.currentScreen, "pendingRow")
                verify(reachable(view, "Descartar"))
                verify(!AccessibleTree.nodes(view).some(node => node.name === "Sí, descartar"))
                mouseClick(child(row, "discardButton"))
                tryVerify(() => reachable(view, "Sí, descartar"))
                check()
                verify(!AccessibleTree.nodes(view).some(node => node.name === "Enviar ahora"))
                mouseClick(child(row, "keepButton"))
                tryVerify(() => reachable(view, "Enviar ahora"))
                check()
            }
            if (data.followUps) {
                const names = shown(view).map(node => node.name)
                verify(names.includes("Hecho: Día 7: revisar, Roya"), names.join(" | "))
                verify(names.includes("Escanear de nuevo Monilia"), names.join(" | "))
                compare(names.filter(name => name.startsWith("Escanear de nuevo")).length, 1)
            }
            if (!data.search)
                return
            verify(!AccessibleTree.nodes(view).some(node => node.name === "Borrar búsqueda"))
            view.currentScreen.viewModel.query = "cac"
            tryVerify(() => reachable(view, "Borrar búsqueda"))
            check()
            view.currentScreen.viewModel.query = ""
        }
    }
}

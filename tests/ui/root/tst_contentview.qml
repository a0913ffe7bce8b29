import QtQuick
import QtTest
import Brotela
import BrotelaTest

// The root screen: start-up sequence, the tab table, the floating bar, the scan screen's way
// back, the assistant sheet and the reduce-motion variants.
Item {
    id: stage
    width: 390
    height: 844

    TestCase {
        id: testCase
        name: "ContentView"
        when: windowShown

        Component {
            id: contentComponent
            ContentView { width: 390; height: 844 }
        }

        function init() {
            Accessibility.reduceMotion = false
            Fixture.storeLanguage("es")
            // The chooser's rows and the bar once warned of binding loops.
            failOnWarning(/Binding loop/)
        }

        function cleanup() {
            Accessibility.reduceMotion = false
        }

        function makeView() {
            const view = createTemporaryObject(contentComponent, stage)
            verify(view)
            // Clicks land where the bar has been laid out.
            waitForRendering(view)
            return view
        }

        function child(view, name) {
            const found = findChild(view, name)
            verify(found, name)
            return found
        }

        // Waits for a tab change to finish moving.
        function settle(view) {
            tryCompare(view, "clock", 1)
            tryCompare(view, "leavingScreen", null)
        }

        // Lets the tab change finish and tells whether seen() held at one of its steps. Every
        // step is looked at as the clock takes it: a look every so often, as tryVerify takes,
        // can miss the whole of a short fade on a busy machine.
        function heldOnTheWay(view, seen) {
            let held = seen()
            const look = () => { held = held || seen() }
            view.clockChanged.connect(look)
            settle(view)
            view.clockChanged.disconnect(look)
            return held
        }

        function test_firstStartShowsTheChooserAndWaits() {
            Fixture.forgetLanguage()
            const before = Fixture.locationRequests
            const view = makeView()
            const sheet = child(view, "languageSheet")
            verify(view.model.showLanguage)
            tryVerify(() => sheet.contentItem !== null)
            const panel = child(sheet, "sheetPanel")
            tryCompare(panel, "y", sheet.topGap)
            compare(view.currentScreen.objectName, "homeView")
            compare(Fixture.locationRequests, before)

            // Spanish carries the mark though nothing is stored yet; tapping it stores it.
            const spanish = child(sheet.contentItem, "languageRow_es")
            verify(child(spanish, "checkmark").visible)
            verify(!child(child(sheet.contentItem, "languageRow_fr"), "checkmark").visible)
            mouseClick(spanish)
            compare(Fixture.storedLanguage(), "es")
            verify(!view.model.showLanguage)
            compare(Fixture.locationRequests, before + 1)
            tryCompare(sheet, "presented", false)
        }

        function test_chooserSwipedAwayStoresNothing() {
            Fixture.forgetLanguage()
            const before = Fixture.locationRequests
            const view = makeView()
            const sheet = child(view, "languageSheet")
            const panel = child(sheet, "sheetPanel")
            tryCompare(panel, "y", sheet.topGap)
            const closed = signalSpy.createObject(testCase, { target: sheet, signalName: "closed" })
            mouseDrag(child(sheet, "sheetGrabStrip"), 195, 20, 0, 420)
            tryCompare(closed, "count", 1)
            verify(!view.model.showLanguage)
            compare(Fixture.storedLanguage(), undefined)
            compare(Fixture.locationRequests, before)
        }

        function test_laterStartRequestsLocationOnce_data() {
            return [{ tag: "table language", code: "ru" }, { tag: "outside the table", code: "it" }]
        }

        function test_laterStartRequestsLocationOnce(data) {
            Fixture.storeLanguage(data.code)
            const before = Fixture.locationRequests
            const view = makeView()
            verify(!view.model.showLanguage)
            tryCompare(Fixture, "locationRequests", before + 1)
            // Moving around does not ask again.
            mouseClick(child(view, "navHistory"))
            mouseClick(child(view, "navAssistant"))
            settle(view)
            compare(Fixture.locationRequests, before + 1)
            verify(!child(view, "languageSheet").presented)
        }

        function test_tabTable_data() {
            return [
                { tag: "0", tab: 0, screen: "homeView", part: "diagnoseCard" },
                { tag: "1", tab: 1, screen: "scanView", part: "shutterButton" },
                { tag: "2", tab: 2, screen: "historyView", part: "historyPage" },
                { tag: "3", tab: 3, screen: "profileView", part: "profileForm" },
                { tag: "4", tab: 4, screen: "homeView", part: "diagnoseCard" },
                { tag: "-1", tab: -1, screen: "homeView", part: "diagnoseCard" },
            ]
        }

        // Each tab shows its screen itself, not a stand-in: the part checked is one only that
        // screen has.
        function test_tabTable(data) {
            const view = makeView()
            view.model.tab = 3
            view.model.tab = data.tab
            compare(view.currentScreen.objectName, data.screen)
            verify(findChild(view.currentScreen, data.part), data.part)
            settle(view)
            compare(view.currentScreen.x, 0)
            compare(view.currentScreen.opacity, 1)
        }

        function test_selectingMiFinca() {
            const view = makeView()
            const history = child(view, "navHistory")
            const home = child(view, "navHome")
            compare(home.labelScale, 1.08)
            mouseClick(history)
            compare(view.model.tab, 2)
            compare(view.currentScreen.objectName, "historyView")
            // The spring starts from where the buttons were.
            compare(history.labelScale, 1)
            settle(view)
            compare(history.labelScale, 1.08)
            verify(Qt.colorEqual(history.tint, Theme.gold))
            compare(home.labelScale, 1)
            verify(Qt.colorEqual(home.tint, Qt.rgba(1, 1, 1, 0.85)))
            // The assistant button never shows as selected.
            compare(child(view, "navAssistant").labelScale, 1)
        }

        function test_slideFromTheTrailingEdge() {
            const view = makeView()
            const leaving = view.currentScreen
            mouseClick(child(view, "navProfile"))
            const entering = view.currentScreen
            verify(entering !== leaving)
            compare(view.leavingScreen, leaving)
            compare(entering.x, view.width)
            verify(heldOnTheWay(view, () => entering.x > 0 && entering.x < view.width && leaving.x < 0))
            compare(entering.x, 0)
        }

        function test_cameraButtonHidesTheBar() {
            const view = makeView()
            const bar = child(view, "floatingNav")
            verify(bar.visible)
            mouseClick(child(view, "navCamera"))
            compare(view.model.tab, 1)
            compare(view.currentScreen.objectName, "scanView")
            compare(view.currentScreen.mode, "Diagnosticar")
            tryCompare(bar, "visible", false)

            // The scan screen's mode and the root's are one.
            view.model.scanMode = "Identificar"
            compare(view.currentScreen.mode, "Identificar")
            view.currentScreen.mode = "Diagnosticar"
            compare(view.model.scanMode, "Diagnosticar")

            const back = child(view, "scanBack")
            verify(back.visible)
            mouseClick(back)
            compare(view.model.tab, 0)
            compare(view.currentScreen.objectName, "homeView")
            tryCompare(bar, "visible", true)
            tryCompare(back, "visible", false)
        }

        // The scan tab's camera runs only while the tab is shown: leaving stops it, coming back
        // starts a new screen with its own session.
        function test_scanCameraLivesWithItsTab() {
            Fixture.allowCamera(true)
            const view = makeView()
            const startsBefore = Fixture.cameraCalls("startRunning")
            mouseClick(child(view, "navCamera"))
            const first = view.currentScreen
            tryVerify(() => Fixture.cameraRunning())
            settle(view)

            // Stopped, or let go with the screen if that comes first: either way it no longer runs.
            mouseClick(child(view, "scanBack"))
            tryVerify(() => !Fixture.cameraRunning())
            settle(view)

            view.model.tab = 1
            verify(view.currentScreen !== first)
            tryVerify(() => Fixture.cameraRunning())
            verify(Fixture.cameraCalls("startRunning") >= startsBefore + 2)
            // Leaving before the change has even finished still lets the camera go.
            view.model.tab = 3
            tryVerify(() => !Fixture.cameraRunning())
        }

        // The home screen's scan cards reach the root: the scan tab opens in the card's mode,
        // with the bar gone.
        function test_homeCardsDriveTheRoot_data() {
            return [
                { tag: "Identificar", card: "identifyCard", mode: "Identificar", before: "Diagnosticar" },
                { tag: "Diagnosticar", card: "diagnoseCard", mode: "Diagnosticar", before: "Identificar" },
            ]
        }

        function test_homeCardsDriveTheRoot(data) {
            const view = makeView()
            view.model.scanMode = data.before
            mouseClick(child(view.currentScreen, data.card))
            compare(view.model.tab, 1)
            const scan = view.currentScreen
            compare(scan.objectName, "scanView")
            compare(scan.mode, data.mode)
            compare(child(scan, "scanTitle").text, data.mode)
            tryCompare(child(view, "floatingNav"), "visible", false)
        }

        // "Escanear" on a day-14 check opens the scan tab diagnosing, on the entry's organ, for
        // that one screen.
        function test_followUpScanStartsOnTheOrgan() {
            Fixture.clearHistory()
            Fixture.addRecordDaysAgo("Mazorca negra", "fruit", 14)
            const view = makeView()
            view.model.scanMode = "Identificar"
            const rows = child(view.currentScreen, "followUpRows")
            tryCompare(rows, "count", 1)
            waitForItemPolished(rows.parent)
            mouseClick(child(rows.itemAt(0), "followUpScan"))
            compare(view.model.tab, 1)
            const scan = view.currentScreen
            compare(scan.objectName, "scanView")
            compare(scan.mode, "Diagnosticar")
            compare(scan.model.organ, "fruit")
            compare(view.model.scanOrgan, "")
            settle(view)

            mouseClick(child(view, "scanBack"))
            settle(view)
            mouseClick(child(view, "navCamera"))
            compare(view.currentScreen.model.organ, "leaf")
            Fixture.clearHistory()
        }

        // What was typed into the history's search is gone once the tab is left and entered
        // again: the screen is built anew with an empty search.
        function test_historySearchStartsEmptyOnReturn() {
            const view = makeView()
            mouseClick(child(view, "navHistory"))
            settle(view)
            const first = view.currentScreen
            mouseClick(child(first, "searchInput"))
            keyClick(Qt.Key_C); keyClick(Qt.Key_A)
            compare(first.viewModel.query, "ca")

            mouseClick(child(view, "navHome"))
            settle(view)
            mouseClick(child(view, "navHistory"))
            const again = view.currentScreen
            verify(again !== first)
            compare(again.viewModel.query, "")
            compare(child(again, "searchInput").text, "")
        }

        // Once the first frame is up, the screens not in view are made ahead, outside the
        // window: the tap shows the one made, and a screen that has been on stage is never shown
        // again; the next is made ahead anew, fresh.
        function test_screensMadeAheadAreShownOnceAndOffTheWindow_data() {
            return [
                { tag: "Mi finca", slot: 2, button: "navHistory", screen: "historyView" },
                { tag: "Perfil", slot: 3, button: "navProfile", screen: "profileView" },
            ]
        }

        function test_screensMadeAheadAreShownOnceAndOffTheWindow(data) {
            const view = makeView()
            const slot = view.slots[data.slot]
            tryCompare(slot, "status", Loader.Ready)
            const ahead = slot.item
            compare(ahead.Window.window, null)

            mouseClick(child(view, data.button))
            compare(view.currentScreen, ahead)
            verify(ahead.Window.window !== null)
            compare(ahead.objectName, data.screen)
            settle(view)
            compare(view.model.shownScreen, data.slot)

            mouseClick(child(view, "navHome"))
            settle(view)
            tryVerify(() => slot.status === Loader.Ready && slot.item !== null)
            const next = slot.item
            verify(next !== ahead)
            compare(next.Window.window, null)
            mouseClick(child(view, data.button))
            compare(view.currentScreen, next)
        }

        // The scan screen made ahead waits off the window with its camera off; chosen, it is the
        // screen shown and starts the camera; left, it stops it, and the next one made ahead
        // waits with its camera off again.
        function test_scanMadeAheadStartsItsCameraOnlyWhenChosen() {
            Fixture.allowCamera(true)
            const startsBefore = Fixture.cameraCalls("startRunning")
            const view = makeView()
            const slot = view.slots[1]
            tryCompare(slot, "status", Loader.Ready)
            const ahead = slot.item
            compare(ahead.Window.window, null)
            verify(!child(view, "scanBack").visible)
            // Starting would go through the camera's own queue: give it the time it takes.
            wait(200)
            compare(Fixture.cameraCalls("startRunning"), startsBefore)
            verify(!Fixture.cameraRunning())

            mouseClick(child(view, "navCamera"))
            compare(view.currentScreen, ahead)
            verify(ahead.Window.window !== null)
            tryVerify(() => Fixture.cameraRunning())
            settle(view)
            compare(Fixture.cameraCalls("startRunning"), startsBefore + 1)

            mouseClick(child(view, "scanBack"))
            tryVerify(() => !Fixture.cameraRunning())
            settle(view)
            tryVerify(() => slot.status === Loader.Ready && slot.item !== null && slot.item !== ahead)
            compare(slot.item.Window.window, null)
            wait(200)
            compare(Fixture.cameraCalls("startRunning"), startsBefore + 1)
            verify(!Fixture.cameraRunning())
        }

        // A tab chosen while its screen is still being made ahead finishes the build at once:
        // the change shows the screen from its first step and tells it when it is in view.
        function test_tabChosenWhileItsScreenIsMadeShowsIt() {
            const view = createTemporaryObject(contentComponent, stage)
            verify(view)
            // As the first frame does: the builds ahead begin, and without a turn of the event
            // loop none can have finished.
            view.firstFrameShown = true
            const slot = view.slots[3]
            compare(slot.status, Loader.Loading)
            compare(slot.item, null)

            view.model.tab = 3
            const screen = view.currentScreen
            verify(screen !== null)
            compare(screen.objectName, "profileView")
            verify(findChild(screen, "profileForm"))
            compare(screen.x, view.width)
            verify(screen.Window.window !== null)
            settle(view)
            compare(screen.x, 0)
            compare(view.model.shownScreen, ContentViewModel.Profile)
            compare(view.currentScreen, screen)
        }

        function test_reduceMotionCrossFades() {
            Accessibility.reduceMotion = true
            const view = makeView()
            const history = child(view, "navHistory")
            const leaving = view.currentScreen
            mouseClick(history)
            const entering = view.currentScreen
            // No spring: the selection is there at once; no slide: the screens stay in place.
            compare(history.labelScale, 1.08)
            compare(child(view, "navHome").labelScale, 1)
            verify(!view.sliding)
            compare(entering.x, 0)
            compare(leaving.x, 0)
            let moved = false
            verify(heldOnTheWay(view, () => {
                moved = moved || entering.x !== 0 || leaving.x !== 0
                return entering.opacity > 0 && entering.opacity < 1
            }))
            verify(!moved)
            compare(entering.opacity, 1)
        }

        function test_assistantOpensWithoutDiagnosisAndCloses() {
            const view = makeView()
            mouseClick(child(view, "navHistory"))
            settle(view)
            mouseClick(child(view, "navAssistant"))
            verify(view.model.showAssistant)
            const sheet = child(view, "assistantSheet")
            tryVerify(() => sheet.contentItem !== null)
            compare(sheet.contentItem.diagnosis, null)
            tryCompare(child(sheet, "sheetPanel"), "y", sheet.topGap)

            const closed = signalSpy.createObject(testCase, { target: sheet, signalName: "closed" })
            mouseDrag(child(sheet, "sheetGrabStrip"), 195, 20, 0, 420)
            verify(!view.model.showAssistant)
            tryCompare(closed, "count", 1)
            compare(view.model.tab, 2)
            compare(view.currentScreen.objectName, "historyView")
            compare(sheet.contentItem, null)
        }

        function test_permissionPromptOverEverything() {
            const view = makeView()
            mouseClick(child(view, "navAssistant"))
            const prompt = child(view, "permissionPrompt")
            verify(!prompt.visible)
            Fixture.askForLocation()
            tryCompare(prompt, "visible", true)
            const sheet = child(view, "assistantSheet")
            compare(prompt.parent, sheet.presentation.parent)
            verify(prompt.z > sheet.presentation.z)
            // Its answer takes it away again.
            mouseClick(child(prompt, "denyButton"))
            tryCompare(prompt, "visible", false)
        }

        function test_tabScreensHearAppearedAndDisappeared() {
            const view = createTemporaryObject(contentComponent, stage)
            const home = view.currentScreen
            const homeAppeared = signalSpy.createObject(testCase, { target: home, signalName: "appeared" })
            const homeLeft = signalSpy.createObject(testCase, { target: home, signalName: "disappeared" })
            tryCompare(homeAppeared, "count", 1)

            mouseClick(child(view, "navHistory"))
            const history = view.currentScreen
            const historyAppeared = signalSpy.createObject(testCase, { target: history, signalName: "appeared" })
            // Only once the new screen is in view, and the old one before it goes.
            compare(historyAppeared.count, 0)
            compare(homeLeft.count, 0)
            settle(view)
            compare(homeLeft.count, 1)
            compare(historyAppeared.count, 1)
            compare(homeAppeared.count, 1)
        }

        // The middle of the screen never gets darker than both screens on its way from one to
        // the other: nothing shows the black window through. Each look is held against the
        // parts of the two screens that lie under the middle at that moment: the home picture
        // is darker in places than at the middle, and those places slide across it. The row
        // looked at lies below the home cards, where the home screen is its picture under its
        // shade only: a fading card is drawn layer by layer, each at the screen's opacity, and
        // may rightly come out darker than the card at rest.
        function test_noDarkDip_data() {
            return [{ tag: "slide", reduce: false }, { tag: "cross-fade", reduce: true }]
        }

        function test_noDarkDip(data) {
            Accessibility.reduceMotion = data.reduce
            const view = makeView()
            // The home picture loads in the background; the still image of the home screen
            // must show it.
            tryCompare(child(view, "heroImage"), "status", Image.Ready)
            const y = 680
            const middle = 195
            const light = (image, x) => image.red(x, y) + image.green(x, y) + image.blue(x, y)
            const home = grabImage(view)
            mouseClick(child(view, "navHistory"))
            const entering = view.currentScreen
            const leaving = view.leavingScreen
            const looks = []
            // Each look lets a frame pass, so the change moves on between samples.
            while (view.clock < 1 && looks.length < 200) {
                looks.push({ light: light(grabImage(view), middle), leavingX: leaving.x, enteringX: entering.x })
                waitForRendering(view, 100)
            }
            settle(view)
            const history = grabImage(view)
            verify(looks.length > 0)
            // The darkest either screen shows at the point of it that is under the middle (its
            // neighbours too, for a screen between two pixels); where neither is, the white page.
            const under = (image, screenX) => {
                const x = middle - screenX
                let darkest = 3 * 255
                for (const column of [Math.floor(x), Math.ceil(x)])
                    if (column >= 0 && column < view.width)
                        darkest = Math.min(darkest, light(image, column))
                return darkest
            }
            for (const look of looks) {
                const floor = Math.min(under(home, look.leavingX), under(history, look.enteringX))
                verify(look.light >= floor - 9, JSON.stringify(look) + ", screens under it " + floor)
            }
        }

        function near(a, b) {
            return Math.abs(a.r - b.r) < 0.03 && Math.abs(a.g - b.g) < 0.03 && Math.abs(a.b - b.b) < 0.03
        }

        // The bar's blur stays as it was while the screens slide under it, and once they rest it
        // shows the screen now under it: the tint over that page, blurred.
        function test_barBlurHeldWhileScreensMove() {
            const view = makeView()
            tryCompare(child(view, "heroImage"), "status", Image.Ready)
            const bar = child(view, "floatingNav")
            const material = child(view, "barMaterial")
            // Left of the first button's label, clear of every label.
            const spot = bar.mapToItem(view, 10, bar.height / 2)
            const seen = () => grabImage(view).pixel(spot.x, spot.y)
            waitForRendering(view)
            const overHome = seen()

            mouseClick(child(view, "navHistory"))
            verify(material.held)
            const looks = []
            while (view.clock < 1 && looks.length < 200) {
                looks.push(seen())
                waitForRendering(view, 100)
            }
            settle(view)
            verify(!material.held)
            verify(looks.length > 0)
            for (const look of looks)
                verify(near(look, overHome), look + " against " + overHome)

            waitForRendering(view)
            const shown = seen()
            bar.visible = false
            waitForRendering(view)
            const page = seen()
            const tint = Theme.deepForest
            const expected = Qt.rgba(0.8 * tint.r + 0.2 * page.r, 0.8 * tint.g + 0.2 * page.g, 0.8 * tint.b + 0.2 * page.b, 1)
            verify(!near(overHome, expected), "the two pages look alike under the bar")
            verify(near(shown, expected), shown + " against " + expected)
        }

        function test_barKeepsItsGapAboveTheHomeIndicator() {
            const view = makeView()
            const bar = child(view, "floatingNav")
            compare(bar.mapToItem(view, 0, bar.height).y, view.height - SafeArea.bottom - 10)
            compare(SafeArea.bottom, 34)
            compare(SafeArea.top, 47)
        }

        function test_scanBackFadesInWithTheScanScreen() {
            const view = makeView()
            const back = child(view, "scanBack")
            mouseClick(child(view, "navCamera"))
            verify(back.opacity < 1)
            tryCompare(back, "opacity", 1)
            // Clear of the status bar's content: inside its strip, above the safe area's edge.
            verify(back.y + back.height <= SafeArea.top)
        }

        // One view per button: a release acts (the camera's takes the bar away, the assistant's
        // covers it with the sheet), so the next press would land elsewhere.
        function test_barButtonsGivePressFeedback_data() {
            return ["navHome", "navHistory", "navCamera", "navProfile", "navAssistant"].map(name => ({ tag: name, name: name }))
        }

        function test_barButtonsGivePressFeedback(data) {
            const view = makeView()
            const button = child(view, data.name)
            const face = data.name === "navCamera" ? button : child(button, "label")
            mousePress(button)
            tryVerify(() => face.opacity < 1, 5000, data.name)
            mouseRelease(button)
            tryCompare(face, "opacity", 1)
        }

        Component {
            id: signalSpy
            SignalSpy {}
        }
    }
}

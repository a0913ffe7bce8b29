import QtQuick
import QtTest
import Brotela
import BrotelaTest

// The history "Mi finca" and the home screen as a farmer uses them: the empty state, cards,
// opening a result and coming back, the scan cards with their tilt, the weather chip and the
// recent diagnosis.
Item {
    id: stage
    width: 390
    height: 844

    Component {
        id: historyComponent
        HistoryView { width: 390; height: 844 }
    }

    Component {
        id: rootComponent
        ContentViewModel { state: AppState }
    }

    Component {
        id: homeComponent
        HomeView { width: 390; height: 844 }
    }

    Component {
        id: homePictureComponent
        HomePicture { }
    }

    TestCase {
        id: testCase
        name: "HistoryHome"
        when: windowShown

        function init() {
            Accessibility.reduceMotion = false
            Fixture.clearPending()
            Fixture.clearHistory()
            Fixture.forgetPlace()
        }

        function cleanup() {
            Accessibility.reduceMotion = false
            Fixture.clearPending()
            Fixture.clearHistory()
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        function makeHistory() {
            const view = createTemporaryObject(historyComponent, stage)
            verify(view)
            waitForRendering(view)
            return view
        }

        function makeHome() {
            const root = createTemporaryObject(rootComponent, testCase)
            const view = createTemporaryObject(homeComponent, stage, { root: root })
            verify(view)
            waitForRendering(view)
            return view
        }

        // The entry asks for the home's picture before the window is built; the home made
        // after it must find that very picture (source, size and crop alike) in Qt's cache, so
        // that it has its picture the moment it is made instead of waiting for a decode. A
        // height no other test uses, so that only the picture asked ahead can be found.
        function test_homeFindsThePictureAskedAhead() {
            const ahead = createTemporaryObject(homePictureComponent, testCase, { screenHeight: 777 })
            verify(ahead)
            tryCompare(ahead, "status", Image.Ready)
            const root = createTemporaryObject(rootComponent, testCase)
            const view = createTemporaryObject(homeComponent, stage, { root: root, height: 777 })
            verify(view)
            verify(view.pictured)
            compare(child(view, "heroImage").sourceSize.height, ahead.sourceSize.height)
        }

        function test_emptyHistoryShowsTheEmptyStateAndTheSearch() {
            const view = makeHistory()
            verify(child(view, "historyEmpty").visible)
            verify(!child(view, "historyList").visible)
            const search = child(view, "searchField")
            verify(search.visible)
            compare(search.placeholder, "Buscar cultivo o enfermedad")
            compare(child(view, "historyInvitation").text, "Escanea tu primera planta y su diagnóstico vivirá aquí.")
            compare(view.navigation.title, "Mi finca")
        }

        function test_rowWithoutPhotoShowsTheLogo() {
            Fixture.addRecord("", "Cacao", 0.5, false)
            const view = makeHistory()
            const row = child(view, "recordRow_0")
            compare(child(row, "rowConfidence").text, "50%")
            compare(child(row, "rowTitle").text, "Diagnóstico")
            compare(child(row, "rowSubtitle").text, "Cacao · Bioko Norte")
            tryCompare(child(row, "thumbnailLogo"), "visible", true)
            verify(!child(row, "thumbnailPhoto").visible)
            compare(child(row, "thumbnailLogo").width, 72)
        }

        function test_rowWithPhotoShowsItsThumbnail() {
            Fixture.addRecord("Roya", "Café", 0.86, true)
            const view = makeHistory()
            const row = child(view, "recordRow_0")
            tryCompare(child(row, "thumbnailPhoto"), "visible", true)
            verify(!child(row, "thumbnailLogo").visible)
            compare(child(row, "rowConfidence").text, "86%")
        }

        function test_searchNarrowsAndEmptyStateShowsForNoMatch() {
            Fixture.addRecord("Mazorca negra", "Cacao", 0.9, false)
            Fixture.addRecord("Roya", "Café", 0.8, false)
            const view = makeHistory()
            const search = child(view, "searchInput")
            const list = child(view, "historyList")
            compare(list.count, 2)
            mouseClick(search)
            keyClick(Qt.Key_R); keyClick(Qt.Key_O); keyClick(Qt.Key_Y); keyClick(Qt.Key_A)
            compare(view.viewModel.query, "roya")
            compare(list.count, 1)
            keyClick(Qt.Key_X)
            verify(child(view, "historyEmpty").visible)
            verify(search.visible)
            mouseClick(child(view, "searchClear"))
            compare(list.count, 2)
            verify(list.visible)
        }

        function test_tappingARowPushesItsResultAndBackKeepsTheSearch() {
            Fixture.addRecord("Mazorca negra", "Cacao", 0.9, false)
            Fixture.addRecord("Roya", "Café", 0.8, false)
            const view = makeHistory()
            const search = child(view, "searchInput")
            mouseClick(search)
            keyClick(Qt.Key_C); keyClick(Qt.Key_A); keyClick(Qt.Key_C)
            const list = child(view, "historyList")
            compare(list.count, 1)
            mouseClick(child(view, "recordRow_0"))
            tryCompare(view.navigation, "depth", 2)
            compare(view.navigation.currentItem.objectName, "resultView")
            compare(Fixture.conditionOf(view.navigation.currentItem.record), "Mazorca negra")
            compare(view.navigation.title, "Resultado")

            mouseClick(child(view, "navigationBack"))
            tryCompare(view.navigation, "depth", 1)
            compare(search.text, "cac")
            compare(view.viewModel.query, "cac")
            compare(list.count, 1)
        }

        function test_homeFirstStart() {
            const view = makeHome()
            compare(child(view, "placeLine").text, "Bioko Norte · Guinea Ecuatorial")
            compare(child(view, "weatherText").text, "--°")
            verify(!child(view, "recentTitle").visible)
            verify(!child(view, "recentRow").visible)
            verify(child(view, "headline").visible)
            verify(child(view, "assistantCard").visible)
            verify(!child(view, "navigationBar").visible)
        }

        function test_scanCardsSetModeAndTab_data() {
            return [
                { tag: "Identificar", card: "identifyCard", mode: "Identificar", before: "Diagnosticar" },
                { tag: "Diagnosticar", card: "diagnoseCard", mode: "Diagnosticar", before: "Identificar" },
            ]
        }

        function test_scanCardsSetModeAndTab(data) {
            const view = makeHome()
            view.root.scanMode = data.before
            mouseClick(child(view, data.card))
            compare(view.root.scanMode, data.mode)
            compare(view.root.tab, 1)
        }

        function test_shortTouchReachesTheCard() {
            const view = makeHome()
            const card = child(view, "identifyCard")
            mousePress(card, 60, 40)
            mouseMove(card, 65, 42)
            mouseRelease(card, 65, 42)
            compare(view.root.tab, 1)
            compare(child(view, "actionCardsRotation").angle, 0)
        }

        // Drags across the card row in small steps, as a finger does.
        function drag(row, distance) {
            const y = row.height / 2
            mousePress(row, 100, y)
            for (let moved = 5; moved <= distance; moved += 5)
                mouseMove(row, 100 + moved, y)
        }

        function test_dragTurnsTheRowAndReleaseSpringsBack() {
            const view = makeHome()
            const row = child(view, "actionCards")
            const rotation = child(view, "actionCardsRotation")
            drag(row, 70)
            compare(rotation.angle, 5)
            let lowest = 5
            let rising = false
            let previous = 5
            const watch = function() {
                lowest = Math.min(lowest, rotation.angle)
                if (rotation.angle > previous)
                    rising = true
                previous = rotation.angle
            }
            rotation.angleChanged.connect(watch)
            mouseRelease(row, 170, row.height / 2)
            tryCompare(rotation, "angle", 0)
            rotation.angleChanged.disconnect(watch)
            verify(lowest >= 0, "overshot to " + lowest)
            verify(!rising)
            compare(view.root.tab, 0)
        }

        function test_reduceMotionKeepsTheRowFlat() {
            Accessibility.reduceMotion = true
            const view = makeHome()
            const row = child(view, "actionCards")
            const rotation = child(view, "actionCardsRotation")
            drag(row, 70)
            compare(view.viewModel.tilt.x, 70)
            compare(rotation.angle, 0)
            mouseRelease(row, 170, row.height / 2)
            compare(rotation.angle, 0)
        }

        function test_weatherChipRequestsOncePerTap() {
            const view = makeHome()
            const chip = child(view, "weatherChip")
            const before = Fixture.locationRequests
            mouseClick(chip)
            compare(Fixture.locationRequests, before + 1)
            mouseClick(chip)
            compare(Fixture.locationRequests, before + 2)
        }

        function test_assistantCardOpensTheSheet() {
            const view = makeHome()
            mouseClick(child(view, "assistantCard"))
            verify(view.root.showAssistant)
            compare(view.root.tab, 0)
        }

        function test_recentCardOpensItsResultInTheHomeStack() {
            Fixture.addRecord("Antracnosis", "Plátano", 0.7, true)
            const view = makeHome()
            verify(child(view, "recentTitle").visible)
            const recent = child(view, "recentRow")
            verify(recent.visible)
            compare(child(recent, "rowTitle").text, "Antracnosis")
            // A newer diagnosis takes its place at once.
            Fixture.addRecord("Mildiu", "Tomate", 0.6, false)
            compare(child(recent, "rowTitle").text, "Mildiu")

            const scroller = child(view, "homeScroll")
            scroller.contentY = scroller.contentHeight - scroller.height
            waitForRendering(view)
            mouseClick(recent)
            tryCompare(view.navigation, "depth", 2)
            compare(view.navigation.currentItem.objectName, "resultView")
            compare(Fixture.conditionOf(view.navigation.currentItem.record), "Mildiu")
            verify(child(view, "navigationBar").visible)
            mouseClick(child(view, "navigationBack"))
            tryCompare(view.navigation, "depth", 1)
            verify(!child(view, "navigationBar").visible)
        }

        function test_followUpsDueOnHome() {
            Fixture.addRecordDaysAgo("Mildiu", "leaf", 3)
            Fixture.addRecordDaysAgo("Roya", "leaf", 7)
            Fixture.addRecordDaysAgo("Mazorca negra", "fruit", 14)
            const view = makeHome()
            verify(child(view, "followUps").visible)
            compare(child(view, "followUpTitle").text, "Para revisar")
            const rows = child(view, "followUpRows")
            compare(rows.count, 2)
            const week = rows.itemAt(0)
            const fortnight = rows.itemAt(1)
            compare(child(week, "followUpCheck").text, "Día 7: revisar")
            compare(child(week, "followUpLate").text, "hoy")
            verify(!child(week, "followUpScan").visible)
            compare(child(fortnight, "followUpCheck").text, "Día 14: volver a escanear")
            verify(child(fortnight, "followUpScan").visible)
            compare(week.Accessible.name, "Día 7: revisar, Roya, Cacao, hoy")
            compare(child(week, "followUpDone").Accessible.name, "Hecho: Día 7: revisar, Roya")

            // "Hecho" takes that check off; the other stays.
            mouseClick(child(week, "followUpDone"))
            tryCompare(rows, "count", 1)
            const left = rows.itemAt(0)
            compare(child(left, "followUpCheck").text, "Día 14: volver a escanear")

            // Tapping the card opens its diagnosis on the home stack.
            waitForItemPolished(rows.parent)
            mouseClick(left)
            tryCompare(view.navigation, "depth", 2)
            compare(Fixture.conditionOf(view.navigation.currentItem.record), "Mazorca negra")
            mouseClick(child(view, "navigationBack"))
            tryCompare(view.navigation, "depth", 1)

            // Back on home, the same card takes its "Hecho"; new checks come in as they fall due.
            tryVerify(() => !findChild(view, "resultView"))
            mouseClick(child(rows.itemAt(0), "followUpDone"))
            tryCompare(rows, "count", 0)
            verify(!child(view, "followUps").visible)
            Fixture.addRecordDaysAgo("Antracnosis", "leaf", 7)
            Fixture.addRecordDaysAgo("Monilia", "fruit", 20)
            tryCompare(rows, "count", 2)
            compare(child(rows.itemAt(1), "followUpLate").text, "hace 6 días")
            // The column lays the new cards out on its next polish.
            waitForItemPolished(rows.parent)
            mouseClick(child(rows.itemAt(0), "followUpDone"))
            tryCompare(rows, "count", 1)
            waitForItemPolished(rows.parent)
            mouseClick(child(rows.itemAt(0), "followUpDone"))
            tryCompare(rows, "count", 0)
            verify(!child(view, "followUps").visible)
        }

        function test_nothingDueLeavesTheSectionOut() {
            Fixture.addRecordDaysAgo("Mildiu", "leaf", 6)
            Fixture.addRecordDaysAgo("Roya", "leaf", 45)
            const view = makeHome()
            verify(!child(view, "followUps").visible)
            compare(child(view, "followUpRows").count, 0)
            verify(child(view, "recentRow").visible)
        }

        // However many waiting photos and entries there are, Mi finca opens at its head; a photo
        // kept while the farmer reads further down does not pull the list back up.
        function test_listRestsAtItsHead_data() {
            return [{ tag: "1 waiting, 3 entries", waiting: 1, entries: 3, scrolls: false },
                    { tag: "2 waiting, 3 entries", waiting: 2, entries: 3, scrolls: true },
                    { tag: "2 waiting, 4 entries", waiting: 2, entries: 4, scrolls: true }]
        }

        function test_listRestsAtItsHead(data) {
            for (let i = 0; i < data.entries; ++i)
                Fixture.addRecord("Roya " + i, "Café", 0.8, true)
            for (let i = 0; i < data.waiting; ++i)
                Fixture.addPending("Litoral", false)
            const view = makeHistory()
            const list = child(view, "historyList")
            tryVerify(() => list.headerItem && list.headerItem.height > 0)
            tryCompare(list, "contentY", list.originY - list.topMargin)
            compare(view.navigation.collapse, 0)
            if (!data.scrolls)
                return

            // Scrolled down by the farmer's finger, the list stays where it was put.
            mouseDrag(list, list.width / 2, list.height - 60, 0, -300)
            tryCompare(list, "moving", false)
            const scrolled = list.contentY
            verify(scrolled > list.originY - list.topMargin + 40)
            const headHeight = list.headerItem.height
            Fixture.addPending("Litoral", false)
            tryVerify(() => list.headerItem.height > headHeight)
            wait(100)
            verify(list.contentY >= scrolled, "pulled back to the head: " + list.contentY + " < " + scrolled)
        }

        function test_pendingRowDiscardAsksFirst() {
            Fixture.addPending("Litoral", false)
            const view = makeHistory()
            verify(child(view, "historyList").visible)
            verify(!child(view, "historyEmpty").visible)
            const row = child(view, "pendingRow")
            compare(child(row, "pendingTitle").text, "Foto por enviar")
            // The large title rests above the waiting photo and folds as the list scrolls.
            const list = child(view, "historyList")
            compare(view.navigation.collapse, 0)
            const rest = list.contentY
            list.contentY = rest + 26
            compare(view.navigation.collapse, 0.5)
            list.contentY = rest
            waitForRendering(view)
            compare(child(row, "pendingFailure").text, "Sin conexión. Se enviará cuando vuelva la señal.")
            const discard = child(row, "discardButton")
            verify(discard.height >= 44)
            compare(discard.Accessible.name, "Descartar")
            compare(discard.Accessible.role, Accessible.Button)

            // The first tap only asks; keeping it changes nothing.
            mouseClick(discard)
            verify(child(row, "discardQuestion").visible)
            verify(!discard.visible)
            compare(Fixture.pendingCount(), 1)
            mouseClick(child(row, "keepButton"))
            verify(!child(row, "discardQuestion").visible)
            compare(Fixture.pendingCount(), 1)

            // A search looks for crops and conditions: the waiting photo steps aside meanwhile.
            view.viewModel.query = "roya"
            tryVerify(function() { return findChild(view, "pendingRow") === null })
            verify(child(view, "historyEmpty").visible)
            view.viewModel.query = ""
            const again = child(view, "pendingRow")

            mouseClick(child(again, "discardButton"))
            mouseClick(child(again, "confirmDiscardButton"))
            compare(Fixture.pendingCount(), 0)
            compare(Fixture.historyCount(), 0)
            tryVerify(function() { return child(view, "historyEmpty").visible })
        }

        function test_pendingRowSendNowMakesOneEntry_data() {
            return [ { tag: "Mi finca", home: false }, { tag: "home", home: true } ]
        }

        function test_pendingRowSendNowMakesOneEntry(data) {
            // Refused by the service: it goes only when the farmer asks.
            Fixture.addPending("Annobón", true)
            const view = data.home ? makeHome() : makeHistory()
            if (data.home) {
                verify(child(view, "pendingHeading").visible)
                compare(child(view, "statusText").text, "1 foto por enviar")
                const scroller = child(view, "homeScroll")
                scroller.contentY = scroller.contentHeight - scroller.height
                waitForRendering(view)
            }
            const row = child(view, "pendingRow")
            verify(child(row, "pendingFailure").text.startsWith("Foto demasiado oscura."))
            const send = child(row, "sendNowButton")
            verify(send.height >= 44)
            compare(send.Accessible.name, "Enviar ahora")
            mouseClick(send)
            tryVerify(function() { return Fixture.pendingCount() === 0 }, 15000)
            compare(Fixture.historyCount(), 1)
            compare(Fixture.newestProvince(), "Annobón")
            if (data.home) {
                tryVerify(function() { return child(view, "recentRow").visible })
                verify(!child(view, "pendingHeading").visible)
                compare(child(view, "statusText").text, "1 diagnóstico listo")
            } else {
                tryVerify(function() { return findChild(view, "recordRow_0") !== null })
            }
        }
    }
}

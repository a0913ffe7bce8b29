import QtQuick
import QtTest
import Brotela
import BrotelaTest

// Where things sit on the phone's 390 × 844 screen: the viewfinder's size with a message, the
// review photo while its sheet leaves and its spacing, the scan screen's way back under a
// sheet, the home's end above the floating bar, the result title in its header, the texts
// that must read whole, the bubble actions' touch targets, the chip strip's trailing edge and
// the home's picture in the window's first frame.
Item {
    id: stage
    width: 390
    height: 844

    Component {
        id: contentComponent
        ContentView { width: 390; height: 844 }
    }

    Component {
        id: scanComponent
        ScanView { width: 390; height: 844; mode: "Diagnosticar" }
    }

    Component {
        id: rootComponent
        ContentViewModel { state: AppState }
    }

    Component {
        id: windowComponent
        AppWindow { }
    }

    Component {
        id: homeComponent
        HomeView { width: 390; height: 844 }
    }

    Component {
        id: historyComponent
        HistoryView { width: 390; height: 844 }
    }

    Component {
        id: profileComponent
        ProfileView { width: 390; height: 844 }
    }

    Component {
        id: assistantComponent
        AssistantView { width: 390; height: 804 }
    }

    Component {
        id: resultComponent
        ResultView { anchors.fill: parent }
    }

    SignalSpy { id: clickSpy; signalName: "clicked" }

    TestCase {
        id: testCase
        name: "ScreenLayout"
        when: windowShown

        // The phone's home-indicator strip, which one case changes.
        property real phoneBottomInset

        function initTestCase() {
            phoneBottomInset = SafeArea.bottom
        }

        function init() {
            Accessibility.reduceMotion = false
            Fixture.storeLanguage("es")
            Fixture.allowCamera(true)
            Fixture.clearHistory()
            AppState.voiceEnabled = false
        }

        function cleanup() {
            SafeArea.bottom = phoneBottomInset
            Fixture.allowCamera(true)
            Fixture.clearHistory()
            AppState.language = "es"
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        function rectIn(item, target) {
            return item.mapToItem(target, 0, 0, item.width, item.height)
        }

        function isGold(image, x, y) {
            return image.red(x, y) > 200 && image.green(x, y) > 140 && image.green(x, y) < 215 && image.blue(x, y) < 110
        }

        function settle(view) {
            tryCompare(view, "clock", 1)
            tryCompare(view, "leavingScreen", null)
        }

        function review(screen) {
            screen.model.pickerItem = Fixture.photoFile(1600, 1200)
            const sheet = child(screen, "reviewSheet")
            tryCompare(sheet, "presented", true)
            tryVerify(() => sheet.contentItem !== null && sheet.contentItem.objectName === "reviewView")
            tryCompare(child(sheet.presentation, "sheetPanel"), "offset", 0)
            return sheet
        }

        // The viewfinder stays 300 × 375 while a message shows; the gaps make the room, and
        // everything stays between the safe areas.
        function test_viewfinderKeepsItsSizeWithAMessage_data() {
            return [
                { tag: "camera refused", allowed: false },
                { tag: "capture failed", allowed: true },
            ]
        }

        function test_viewfinderKeepsItsSizeWithAMessage(data) {
            Fixture.allowCamera(data.allowed)
            const screen = createTemporaryObject(scanComponent, stage)
            verify(screen)
            if (data.allowed) {
                tryVerify(() => screen.model.camera.authorized)
                mouseClick(child(screen, "shutterButton"))
            }
            tryVerify(() => screen.model.message !== "")
            tryCompare(child(screen, "shutterFlash"), "visible", false)
            const box = child(screen, "messageBox")
            tryCompare(box, "visible", true)
            waitForRendering(screen)

            const frame = rectIn(child(screen, "viewfinder"), screen)
            fuzzyCompare(frame.width, 300, 0.5)
            fuzzyCompare(frame.height, 375, 0.5)
            const message = rectIn(box, screen)
            const shutter = rectIn(child(screen, "shutterButton"), screen)
            verify(message.y >= frame.y + frame.height, "the message lies under the frame")
            verify(message.y + message.height <= shutter.y, "the message ends above the shutter")
            verify(shutter.y + shutter.height <= screen.height - SafeArea.bottom, "the shutter stays above the home indicator")
            verify(rectIn(child(screen, "scanTitle"), screen).y >= SafeArea.top, "the title stays under the status bar")

            // The gold brackets are drawn at the frame's corners, 300 × 375 apart.
            const image = grabImage(screen)
            verify(isGold(image, Math.round(frame.x + 1), Math.round(frame.y + 24)), "top-left bracket")
            verify(isGold(image, Math.round(frame.x + frame.width - 2), Math.round(frame.y + frame.height - 24)), "bottom-right bracket")
        }

        // "Analizar" lets the screen's photo go at once; the sheet still shows it while it
        // slides away, and the photo keeps the column's spacing of 18 on both sides.
        function test_reviewPhotoStaysWhileTheSheetLeaves() {
            const screen = createTemporaryObject(scanComponent, stage)
            verify(screen)
            waitForRendering(screen)
            const sheet = review(screen)
            const reviewView = sheet.contentItem
            const photo = child(reviewView, "reviewPhoto")
            const hint = rectIn(child(reviewView, "reviewHint"), reviewView)
            const photoRect = rectIn(photo, reviewView)
            const buttons = rectIn(child(reviewView, "retakeButton"), reviewView)
            fuzzyCompare(photoRect.y - (hint.y + hint.height), 18, 0.5)
            fuzzyCompare(buttons.y - (photoRect.y + photoRect.height), 18, 0.5)

            const panel = child(sheet.presentation, "sheetPanel")
            const picture = Array.from(photo.children).find(item => item.hasImage !== undefined)
            verify(picture && picture.hasImage)
            // Every step of the slide is looked at, however slowly the machine draws it.
            let emptied = false
            let steps = 0
            const look = () => {
                steps += 1
                emptied = emptied || !picture.hasImage
            }
            panel.offsetChanged.connect(look)
            mouseClick(child(reviewView, "analyzeButton"))
            compare(screen.model.hasCaptured, false)
            tryVerify(() => panel.offset > 20 || !sheet.presented)
            // The picked photo is a flat green, where the sheet still shows it in the window.
            if (sheet.presented) {
                const windowItem = stage.Window.window.contentItem
                const image = grabImage(windowItem)
                const centre = photo.mapToItem(windowItem, photo.width / 2, photo.height / 4)
                if (centre.y < windowItem.height - 1) {
                    const r = image.red(centre.x, centre.y), g = image.green(centre.x, centre.y), b = image.blue(centre.x, centre.y)
                    verify(g > r + 80 && g > b + 80, "photo at " + centre + ": " + r + "," + g + "," + b)
                }
            }
            tryCompare(sheet, "presented", false)
            panel.offsetChanged.disconnect(look)
            verify(steps > 0, "the slide was not seen")
            verify(!emptied, "the photo left the sheet before the sheet had gone")
        }

        // The way back home goes with the scan controls while a sheet covers them.
        function test_scanBackHidesUnderTheReviewSheet() {
            const view = createTemporaryObject(contentComponent, stage)
            verify(view)
            waitForRendering(view)
            view.model.tab = 1
            settle(view)
            const back = child(view, "scanBack")
            tryCompare(back, "visible", true)
            const screen = view.currentScreen
            const sheet = review(screen)
            compare(back.visible, false)
            const centre = back.mapToItem(stage.Window.window.contentItem, back.width / 2, back.height / 2)
            const image = grabImage(stage.Window.window.contentItem)
            verify(image.red(centre.x, centre.y) < 200, "no white chevron over the sheet's strip")
            mouseClick(child(sheet.contentItem, "retakeButton"))
            tryCompare(sheet, "presented", false)
            tryCompare(back, "visible", true)
        }

        // Scrolled to its end, the home's last card lies above the floating bar and its raised
        // camera button, on the phone and on a device with a taller home-indicator strip.
        function test_homeEndsAboveTheBar_data() {
            return [
                { tag: "phone", bottomInset: SafeArea.bottom },
                { tag: "taller home indicator", bottomInset: 60 },
            ]
        }

        function test_homeEndsAboveTheBar(data) {
            SafeArea.bottom = data.bottomInset
            Fixture.addRecord("Mazorca negra", "Cacao", 0.9, true)
            const view = createTemporaryObject(contentComponent, stage)
            verify(view)
            waitForRendering(view)
            const home = view.currentScreen
            const scroller = child(home, "homeScroll")
            scroller.contentY = scroller.contentHeight - scroller.height
            waitForRendering(view)
            const recent = rectIn(child(home, "recentRow"), view)
            const camera = rectIn(child(view, "navCamera"), view)
            const bar = rectIn(child(view, "floatingNav"), view)
            verify(recent.y + recent.height <= camera.y, "card ends at " + (recent.y + recent.height) + ", camera at " + camera.y)
            verify(recent.y + recent.height <= bar.y)
        }

        // A long condition takes fewer lines of smaller type, then an ellipsis; the photo keeps
        // a band of at least 110 points above the title.
        function test_resultTitleFitsItsHeader_data() {
            return [
                { tag: "64 characters", condition: "Pudrición negra de la mazorca por Phytophthora palmivora avanzada", cut: false },
                { tag: "200 characters", condition: "Pudrición negra de la mazorca del cacao causada por Phytophthora palmivora y "
                                                   + "Phytophthora megakarya en estado muy avanzado, con lesiones que cubren la mazorca "
                                                   + "entera y esporulación blanca visible", cut: true },
            ]
        }

        function test_resultTitleFitsItsHeader(data) {
            Fixture.addRecord(data.condition, "Cacao", 0.9, true)
            const page = createTemporaryObject(resultComponent, stage, { record: AppState.history[0] })
            verify(page)
            waitForRendering(page)
            const title = child(page, "resultTitle")
            const header = child(page, "resultHeader")
            compare(title.text, data.condition)
            compare(title.truncated, data.cut)
            verify(title.fontInfo.pixelSize >= 22, title.fontInfo.pixelSize)
            verify(title.fontInfo.pixelSize < 34, "a long title shrinks")
            verify(title.contentHeight <= title.height + 1)
            const top = title.mapToItem(header, 0, title.height - title.contentHeight).y
            verify(top >= 110, "photo band " + top)
            const subtitle = rectIn(child(page, "resultSubtitle"), header)
            verify(subtitle.y + subtitle.height <= header.height - 19)
        }

        // The province of a "Mi finca" card reads whole; a long crop name gives way.
        function test_provinceReadsWholeBesideALongCrop() {
            Fixture.addRecord("Sigatoka negra", "Plátano y banano de montaña", 0.8, false)
            const view = createTemporaryObject(historyComponent, stage)
            verify(view)
            waitForRendering(view)
            const province = child(view, "rowProvince")
            const crop = child(view, "rowCrop")
            compare(province.text, " · " + AppState.province)
            verify(!province.truncated)
            verify(crop.truncated)
            const row = rectIn(child(view, "recordRow_0"), view)
            const shown = rectIn(province, view)
            verify(shown.x + shown.width <= row.x + row.width - 14)
        }

        // Every language the profile offers reads whole in its row, on two lines at most.
        function test_languageRowReadsWhole() {
            const view = createTemporaryObject(profileComponent, stage)
            verify(view)
            waitForRendering(view)
            const picker = child(view, "languagePicker")
            const value = child(picker, "pickerValue")
            verify(picker.entries.length >= 7)
            for (const entry of picker.entries) {
                AppState.language = entry.value
                compare(value.text, entry.text)
                verify(!value.truncated, entry.text)
                verify(value.lineCount <= 2, entry.text)
                const shown = rectIn(value, picker)
                verify(shown.x >= 0 && shown.x + shown.width <= picker.width - 16, entry.text)
                verify(shown.y >= 0 && shown.y + shown.height <= picker.height, entry.text)
            }
        }

        // The copy, read and pause symbols under an answer stay small, each inside a 44-point
        // square that takes a tap anywhere in it.
        function test_bubbleActionsHaveFullTouchTargets() {
            const view = createTemporaryObject(assistantComponent, stage)
            verify(view)
            view.model.clearChat()
            waitForRendering(view)
            mouseClick(child(view, "suggestion_¿Qué hago si llueve mañana?"))
            tryCompare(view.model, "sending", false, 10000)
            const list = child(view, "messageList")
            let answer = null
            tryVerify(() => {
                for (let i = 0; i < list.contentItem.children.length; ++i) {
                    const row = list.contentItem.children[i]
                    if (row.objectName.startsWith("message_") && !row.isUser)
                        answer = row
                }
                return answer !== null
            })
            // The list follows the conversation down to the answer.
            tryVerify(() => {
                const shown = rectIn(child(answer, "bubble"), list)
                return shown.y >= 0 && shown.y + shown.height <= list.height
            }, 5000)
            waitForRendering(view)
            for (const name of ["copy", "speak", "pause"]) {
                const button = child(answer, name)
                verify(button.width >= 44 && button.height >= 44, name + " " + button.width + "×" + button.height)
                compare(button.contentItem.size, TextStyle.size("caption"))
                clickSpy.clear()
                clickSpy.target = button
                // Off the symbol, near the square's corner.
                mouseClick(button, button.width / 2 + 18, button.height / 2 + 18)
                compare(clickSpy.count, 1, name)
            }
        }

        // While more chips lie beyond the strip's trailing edge, the strip fades into the page
        // there; scrolled to its end, it does not.
        function test_chipStripShowsThatItScrolls() {
            const view = createTemporaryObject(assistantComponent, stage)
            verify(view)
            waitForRendering(view)
            const strip = child(view, "suggestions")
            verify(strip.contentWidth > strip.width)
            const fade = child(view, "suggestionsFade")
            verify(fade.visible)
            const edge = strip.mapToItem(view, strip.width - 2, strip.height / 2)
            const image = grabImage(view)
            const cream = Theme.cream
            fuzzyCompare(image.red(edge.x, edge.y), Math.round(cream.r * 255), 6)
            fuzzyCompare(image.green(edge.x, edge.y), Math.round(cream.g * 255), 6)
            fuzzyCompare(image.blue(edge.x, edge.y), Math.round(cream.b * 255), 6)
            strip.positionViewAtEnd()
            tryCompare(fade, "visible", false)
        }

        // The hero picture is decoded off the GUI thread, once, at the screen's height; the
        // home says when it is in.
        function test_homePicturedAtItsHeight() {
            const root = createTemporaryObject(rootComponent, testCase)
            const view = createTemporaryObject(homeComponent, stage, { root: root })
            verify(view)
            const hero = child(view, "heroImage")
            compare(view.pictured, hero.status === Image.Ready)
            const statuses = []
            hero.statusChanged.connect(() => statuses.push(hero.status))
            tryCompare(view, "pictured", true)
            compare(hero.status, Image.Ready)
            compare(hero.sourceSize.height, 844)
            // Never a second decode after the first one was in.
            compare(statuses.filter(status => status === Image.Loading).length, 0)
        }

        // The window first shows (and draws) with the home's picture in, never the bare shade.
        function test_windowShowsWithThePicture() {
            const window = createTemporaryObject(windowComponent, testCase)
            verify(window)
            // A picture still in the image cache from an earlier case is in at once, and the
            // window shows as it is made.
            const hero = () => child(window.contentItem, "heroImage")
            let statusWhenShown = window.visible ? hero().status : null
            window.visibleChanged.connect(() => statusWhenShown = hero().status)
            tryCompare(window, "visible", true)
            compare(statusWhenShown, Image.Ready)
        }
    }
}

import QtQuick
import QtTest
import Brotela
import BrotelaTest

// What a farmer reads in sunlight, measured in the drawn pixels: the result's bar wherever the
// page is pushed, the floating bar's labels over dark and light pages, the small grey and blue
// texts, the drawn symbols, and heavy type in its own face.
Item {
    id: stage
    width: 390
    height: 844

    Component {
        id: contentComponent
        ContentView { width: 390; height: 844 }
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
        id: historyComponent
        HistoryView { width: 390; height: 844 }
    }

    Component {
        id: assistantComponent
        AssistantView { width: 390; height: 804 }
    }

    Component {
        id: resultComponent
        ResultView { anchors.fill: parent }
    }

    Component {
        id: iconComponent
        Rectangle {
            property alias name: icon.name
            width: 100
            height: 100
            color: "black"
            Icon {
                id: icon
                anchors.centerIn: parent
                size: 80
                color: "white"
            }
        }
    }

    TestCase {
        id: testCase
        name: "Legibility"
        when: windowShown

        function init() {
            Accessibility.reduceMotion = false
            Fixture.storeLanguage("es")
            Fixture.clearHistory()
        }

        function cleanup() {
            Fixture.clearHistory()
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        function luminance(image, x, y) {
            const linear = v => { v /= 255; return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
            return 0.2126 * linear(image.red(x, y)) + 0.7152 * linear(image.green(x, y)) + 0.0722 * linear(image.blue(x, y))
        }

        function ratio(a, b) {
            return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)
        }

        // The contrast of a text against what lies behind it: the strongest of its pixels (the
        // cores of its strokes) against a point of the background beside it, both read from
        // the picture; rect in the picture's coordinates.
        function textContrast(image, rect, backgroundPoint) {
            const behind = luminance(image, backgroundPoint.x, backgroundPoint.y)
            let best = 1
            for (let y = Math.floor(rect.y); y < rect.y + rect.height; ++y)
                for (let x = Math.floor(rect.x); x < rect.x + rect.width; ++x)
                    best = Math.max(best, ratio(luminance(image, x, y), behind))
            return best
        }

        function rectIn(item, target) {
            return item.mapToItem(target, 0, 0, item.width, item.height)
        }

        // The painted box of a Text, where its glyphs are.
        function glyphRect(text, target) {
            const x = text.horizontalAlignment === Text.AlignRight ? text.width - text.contentWidth
                    : text.horizontalAlignment === Text.AlignHCenter ? (text.width - text.contentWidth) / 2 : 0
            return text.mapToItem(target, x, 0, Math.min(text.width, text.contentWidth), Math.min(text.height, text.contentHeight))
        }

        function settle(view) {
            tryCompare(view, "clock", 1)
            tryCompare(view, "leavingScreen", null)
        }

        // The result pushed from the home's recent card has the same light bar, its title and
        // back button as readable, as the one pushed from the history.
        function test_resultBarIsTheSameWherePushed_data() {
            return [
                { tag: "home", component: homeComponent, row: "recentRow" },
                { tag: "history", component: historyComponent, row: "recordRow_0" },
            ]
        }

        function test_resultBarIsTheSameWherePushed(data) {
            Fixture.addRecord("Mazorca negra", "Cacao", 0.9, true)
            const root = createTemporaryObject(rootComponent, testCase)
            const view = createTemporaryObject(data.component, stage, data.tag === "home" ? { root: root } : {})
            verify(view)
            waitForRendering(view)
            view.appeared()
            const row = child(view, data.row)
            if (data.tag === "home") {
                const scroller = child(view, "homeScroll")
                scroller.contentY = scroller.contentHeight - scroller.height
                waitForRendering(view)
            }
            mouseClick(row)
            tryCompare(view.navigation, "depth", 2)
            tryCompare(view.navigation.currentItem, "x", 0)
            waitForRendering(view)

            const image = grabImage(view)
            const bar = child(view, "navigationBar")
            const barRect = rectIn(bar, view)
            // An empty spot of the bar, right of the back button, left of the title.
            const spot = Qt.point(barRect.x + barRect.width * 0.3, barRect.y + 4)
            const cream = Theme.cream
            fuzzyCompare(image.red(spot.x, spot.y), Math.round(cream.r * 255), 3)
            fuzzyCompare(image.green(spot.x, spot.y), Math.round(cream.g * 255), 3)
            fuzzyCompare(image.blue(spot.x, spot.y), Math.round(cream.b * 255), 3)

            for (const name of ["backTitle", "inlineTitle"]) {
                const text = child(view, name)
                if (!text.visible)
                    continue
                const contrast = textContrast(image, glyphRect(text, view), spot)
                verify(contrast >= 4.5, name + " " + contrast.toFixed(2))
            }
        }

        // Every label of the floating bar reads at 4.5 : 1 over what is behind it, on the dark
        // home and on the light pages.
        function test_barLabelsReadOverEveryPage_data() {
            return [
                { tag: "home", tab: 0 },
                { tag: "Mi finca", tab: 2 },
                { tag: "Perfil", tab: 3 },
                { tag: "result over home", tab: 0, pushResult: true },
            ]
        }

        function test_barLabelsReadOverEveryPage(data) {
            Fixture.addRecord("Mazorca negra", "Cacao", 0.9, true)
            const view = createTemporaryObject(contentComponent, stage)
            verify(view)
            waitForRendering(view)
            view.model.tab = data.tab
            settle(view)
            if (data.pushResult) {
                view.currentScreen.openResult(AppState.history[0])
                tryCompare(view.currentScreen.navigation, "depth", 2)
            }
            waitForRendering(view)

            const image = grabImage(view)
            for (const name of ["navHome", "navHistory", "navProfile", "navAssistant"]) {
                const button = child(view, name)
                const label = child(button, "label")
                const title = label.children[1]
                const rect = glyphRect(title, view)
                // Beside the title, inside the button: the glass and nothing drawn on it.
                const buttonRect = rectIn(button, view)
                const spot = Qt.point(buttonRect.x + 2, rect.y + rect.height / 2)
                const contrast = textContrast(image, rect, spot)
                verify(contrast >= 4.5, name + " " + contrast.toFixed(2))
            }
        }

        // The small grey and blue texts and the question field's placeholder, on their own pages.
        function test_smallTextsRead_data() {
            return [
                { tag: "secondary text on cream", part: "welcomeText" },
                { tag: "chip text on its gold wash", part: "chip" },
                { tag: "placeholder in the field", part: "placeholder" },
                { tag: "secondary text on a white card", part: "rowCrop" },
            ]
        }

        function test_smallTextsRead(data) {
            let view
            let text
            let spot
            if (data.part === "rowCrop") {
                Fixture.addRecord("Mazorca negra", "Cacao", 0.9, false)
                view = createTemporaryObject(historyComponent, stage)
                waitForRendering(view)
                text = child(view, "rowCrop")
                const row = child(view, "recordRow_0")
                const rect = rectIn(row, view)
                spot = Qt.point(rect.x + rect.width * 0.55, rect.y + rect.height - 4)
            } else {
                view = createTemporaryObject(assistantComponent, stage)
                view.model.clearChat()
                waitForRendering(view)
                if (data.part === "welcomeText") {
                    text = child(view, "welcomeText")
                    const rect = rectIn(text, view)
                    spot = Qt.point(rect.x + rect.width - 2, rect.y - 4)
                } else if (data.part === "chip") {
                    const chip = child(view, "suggestion_¿Qué hago si llueve mañana?")
                    text = chip.contentItem
                    const rect = rectIn(chip, view)
                    spot = Qt.point(rect.x + 6, rect.y + rect.height / 2)
                } else {
                    const field = child(view, "questionField")
                    verify(field.text === "")
                    // The placeholder is the field's own child, laid where the text would be.
                    text = null
                    for (let i = 0; i < field.children.length; ++i)
                        if (field.children[i].text === field.placeholderText)
                            text = field.children[i]
                    verify(text, "placeholder")
                    const rect = rectIn(field, view)
                    spot = Qt.point(rect.x + rect.width - 4, rect.y + rect.height / 2)
                }
            }
            waitForRendering(view)
            const image = grabImage(view)
            const contrast = textContrast(image, glyphRect(text, view), spot)
            verify(contrast >= 4.5, contrast.toFixed(2))
        }

        // Each drawn symbol shows its thing at points of the font's 24-unit grid: ink (white on
        // black) where the shape is, none where it is not.
        function test_symbolsShowTheNamedThing_data() {
            return [
                // The sun's rays stand above and right of the cloud; a bare cloud has none there.
                { tag: "cloud.sun.fill", name: "cloud.sun.fill",
                  ink: [[22, 7.5], [12, 3], [17.5, 5.5], [6, 16], [12, 18]], clear: [[2, 3], [21, 21]] },
                // A full disc, with the arrow cut out through its middle.
                { tag: "arrow.up.right.circle.fill", name: "arrow.up.right.circle.fill",
                  ink: [[4, 12], [20.5, 12], [12, 3.5], [12, 20.5], [17, 17]], clear: [[12, 12.5], [13, 8.5]] },
                // Two earpieces, the round chest piece with its ring, and no box in the middle
                // (the first-aid kit the font offers).
                { tag: "stethoscope", name: "stethoscope",
                  ink: [[5.5, 3], [13.5, 3], [18, 8], [20.6, 10.5]], clear: [[18, 10.5], [14, 14], [4, 20]] },
            ]
        }

        function test_symbolsShowTheNamedThing(data) {
            const box = createTemporaryObject(iconComponent, stage, { name: data.name })
            verify(box)
            waitForRendering(box)
            // The font's em square, centred in the symbol's box, holds the 24-unit grid.
            const icon = box.children[0]
            const em = icon.font.pixelSize
            const image = grabImage(box)
            const origin = icon.mapToItem(box, (icon.width - em) / 2, (icon.height - em) / 2)
            const unit = em / 24
            const at = point => [Math.round(origin.x + point[0] * unit), Math.round(origin.y + point[1] * unit)]
            for (const point of data.ink) {
                const [x, y] = at(point)
                verify(image.red(x, y) > 200, "ink at " + point + ": " + image.red(x, y))
            }
            for (const point of data.clear) {
                const [x, y] = at(point)
                verify(image.red(x, y) < 55, "clear at " + point + ": " + image.red(x, y))
            }
        }

        // "heavy" is drawn with Noto's ExtraBold face, never its Black one.
        function test_heavyTypeIsExtraBold_data() {
            return [
                { tag: "home headline", screen: "home", part: "headline" },
                { tag: "result title", screen: "result", part: "resultTitle" },
                { tag: "severity tile", screen: "result", part: "severityLabel" },
                { tag: "metric number", screen: "result", part: "metricDigit" },
            ]
        }

        function test_heavyTypeIsExtraBold(data) {
            let view
            if (data.screen === "home") {
                const root = createTemporaryObject(rootComponent, testCase)
                view = createTemporaryObject(homeComponent, stage, { root: root })
            } else {
                view = createTemporaryObject(resultComponent, stage, { record: ResultFixtures.fullRecord() })
            }
            verify(view)
            waitForRendering(view)
            const text = child(view, data.part)
            compare(text.fontInfo.family, "Noto Serif")
            compare(text.fontInfo.styleName, "ExtraBold")
        }
    }
}

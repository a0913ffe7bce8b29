import QtQuick
import QtTest
import Brotela

// The grouped form's rows and controls, press feedback, the glass card's own blur, chips and
// the shadow's softness.
Item {
    id: stage
    width: 390
    height: 844

    Rectangle { anchors.fill: parent; color: "white" }

    Component {
        id: formComponent
        Form {
            anchors.fill: parent
            property alias header: header
            property alias picker: picker
            property alias toggle: toggle
            property alias slider: slider
            property alias button: button
            property var picked: []
            property var toggles: []
            property real rate: 0.5
            property int taps: 0

            Section {
                id: header
                header: "Ubicación y clima"
                FormRow { objectName: "a"; Text { text: "Uno" } }
                FormRow { objectName: "b"; visible: false; Text { text: "Oculta" } }
                FormRow { objectName: "c"; Text { text: "Tres" } }
            }
            Section {
                header: "Lectura por voz"
                PickerRow {
                    id: picker
                    label: "Provincia"
                    entries: [{ text: "Bioko Norte", value: "Bioko Norte" }, { text: "Litoral", value: "Litoral" }]
                    currentValue: "Bioko Norte"
                    onActivated: value => { picked = picked.concat([value]); currentValue = value }
                }
                SwitchRow { id: toggle; text: "Leer diagnósticos"; onSwitched: on => toggles = toggles.concat([on]) }
                SliderRow { id: slider; label: "Velocidad"; from: 0.35; to: 0.65; value: rate; onMoved: v => rate = v }
                ButtonRow { id: button; text: "Probar voz"; symbol: "speaker.wave.2.fill"; onClicked: taps++ }
            }
        }
    }

    Component {
        id: formLoader
        Loader { anchors.fill: parent; sourceComponent: formComponent }
    }

    Component {
        id: stripes
        Item {
            anchors.fill: parent
            property alias card: card
            Row {
                Repeater {
                    model: 100
                    Rectangle { width: 4; height: 400; color: index % 2 ? "black" : "white" }
                }
            }
            GlassCard {
                id: card
                x: 100; y: 100
                Item { width: 200; height: 150 }
            }
        }
    }

    Component {
        id: pressableComponent
        Pressable {
            x: 20; y: 20; width: 100; height: 100
            contentItem: Rectangle { color: "black" }
        }
    }

    Component {
        id: shadowComponent
        Item {
            anchors.fill: parent
            Shadow { x: 100; y: 100; width: 150; height: 150; radius: 10; color: "black" }
            // A small disc under a blur wider than itself, like the bar's camera button.
            Shadow { x: 300; y: 100; width: 40; height: 40; radius: 14; cornerRadius: 20; color: "black" }
        }
    }

    Component {
        id: chipComponent
        Chip { text: "Hoja" }
    }

    TestCase {
        name: "Vocabulary"
        when: windowShown

        function cleanup() { Accessibility.reduceMotion = false }

        function test_sectionJoinsItsShownRows() {
            const form = createTemporaryObject(formComponent, stage)
            const a = findChild(form, "a")
            const c = findChild(form, "c")
            verify(a.first && !a.last)
            verify(!c.first && c.last)
            verify(findChild(a, "rowSeparator").visible)
            verify(!findChild(c, "rowSeparator").visible)
            compare(a.width, form.width - 32)
            // The header keeps its text; only its drawing is in capitals.
            compare(findChild(form.header, "sectionHeader").text, "Ubicación y clima")

            // A row shown later (a status under a button, say) joins the group in its place;
            // hidden again, it leaves the others as they were.
            const b = findChild(form, "b")
            b.visible = true
            verify(a.first && !a.last)
            verify(!b.first && !b.last)
            verify(!c.first && c.last)
            compare(b.width, form.width - 32)
            c.visible = false
            verify(!b.first && b.last)
            b.visible = false
            c.visible = true
            verify(a.first && !a.last)
            verify(!c.first && c.last)
        }

        function test_sectionTornDownQuietly() {
            // Rows hidden as the form goes must not reach back into a section already gone.
            failOnWarning(/./)
            const loader = createTemporaryObject(formLoader, stage)
            verify(findChild(loader.item, "a").first)
            loader.active = false
            wait(0)
        }

        function test_pickerListsAndReports() {
            const form = createTemporaryObject(formComponent, stage)
            waitForRendering(form)
            compare(findChild(form.picker, "pickerValue").text, "Bioko Norte")
            mouseClick(form.picker)
            const menu = findChild(form.picker, "pickerMenu")
            tryCompare(menu, "opened", true)
            const entry = findChild(menu.contentItem, "pickerEntry_Litoral")
            verify(entry)
            verify(findChild(menu.contentItem, "pickerEntry_Bioko Norte").checked)
            mouseClick(entry)
            compare(form.picked, ["Litoral"])
            compare(findChild(form.picker, "pickerValue").text, "Litoral")
        }

        function test_switchAndSliderReportTheFarmersChanges() {
            const form = createTemporaryObject(formComponent, stage)
            waitForRendering(form)
            const sw = findChild(form.toggle, "switch")
            mouseClick(sw)
            compare(form.toggles, [true])
            const track = findChild(form.slider, "slider")
            mouseDrag(track, track.width / 2, track.height / 2, track.width, 0)
            compare(form.rate, 0.65)
            mouseDrag(track, track.width - 14, track.height / 2, -track.width * 2, 0)
            compare(form.rate, 0.35)
            mouseClick(form.button)
            compare(form.taps, 1)
        }

        function test_glassCardBlursWhatLiesBehind() {
            const scene = createTemporaryObject(stripes, stage)
            waitForRendering(scene)
            tryVerify(() => {
                const image = grabImage(scene)
                // Four-point stripes behind: blurred, neighbours inside the card differ little;
                // the stripes outside it stay sharp.
                const inside = Math.abs(image.red(200, 175) - image.red(204, 175))
                const outside = Math.abs(image.red(50, 50) - image.red(54, 50))
                return inside < 40 && outside > 200
            })
        }

        function test_pressDims_data() {
            return [{ tag: "motion", reduce: false }, { tag: "reduce motion", reduce: true }]
        }

        function test_pressDims(data) {
            Accessibility.reduceMotion = data.reduce
            const button = createTemporaryObject(pressableComponent, stage)
            waitForRendering(button)
            const before = grabImage(stage).red(70, 70)
            mousePress(button)
            tryVerify(() => grabImage(stage).red(70, 70) > before + 100)
            mouseRelease(button)
            if (data.reduce)
                compare(button.opacity, 1)
            tryVerify(() => grabImage(stage).red(70, 70) === before)
        }

        function test_shadowSoftnessMatchesItsRadius() {
            const scene = createTemporaryObject(shadowComponent, stage)
            waitForRendering(scene)
            const image = grabImage(stage)
            // A Gaussian edge: half the shade at the shape's edge, about a sixth one deviation
            // (the radius) outside it, a trace at two.
            const shade = x => 1 - image.red(x, 175) / 255
            fuzzyCompare(shade(250), 0.5, 0.08)
            fuzzyCompare(shade(260), 0.16, 0.06)
            verify(shade(270) < 0.06)
            verify(shade(270) > 0)
            // The small disc is blurred whole: darkest at its centre, alike on both sides.
            const disc = (x, y) => 1 - image.red(x, y) / 255
            verify(disc(320, 120) > 0.2)
            verify(disc(320, 120) > disc(340, 120))
            fuzzyCompare(disc(300, 120), disc(340, 120), 0.02)
            fuzzyCompare(disc(320, 100), disc(300, 120), 0.02)
        }

        function test_chipOnMaterialOrFill() {
            const chip = createTemporaryObject(chipComponent, stage)
            verify(!findChild(chip, "chipFill").visible)
            chip.fill = Theme.gold
            verify(findChild(chip, "chipFill").visible)
            compare(chip.implicitHeight, chip.contentItem.implicitHeight + 18)
        }
    }
}

import QtQuick
import QtTest
import Brotela

// The scanning overlay's timed steps, its still variant, the laser's glow, and the viewfinder
// frame's brackets.
Item {
    id: stage
    width: 390
    height: 844

    Component {
        id: overlayComponent
        ScanOverlayView { width: 390; height: 844 }
    }

    Component {
        id: frameComponent
        FrameOverlay { width: 300; height: 375 }
    }

    TestCase {
        name: "ScanOverlay"
        when: windowShown

        function makeOverlay(properties) {
            const overlay = createTemporaryObject(overlayComponent, stage, properties || {})
            verify(overlay)
            return overlay
        }

        function row(overlay, index) {
            const found = findChild(overlay, "stepRow" + index)
            verify(found, "row " + index)
            return found
        }

        function sameColour(actual, expected) {
            const tolerance = 0.01
            return Math.abs(actual.r - expected.r) < tolerance && Math.abs(actual.g - expected.g) < tolerance
                    && Math.abs(actual.b - expected.b) < tolerance && Math.abs(actual.a - expected.a) < tolerance
        }

        // What a row shows: icon, text weight, opacity (once any fade has ended).
        function expectRow(overlay, index, done, bold, dimmed) {
            const r = row(overlay, index)
            const icon = findChild(r, "stepIcon")
            const text = findChild(r, "stepText")
            compare(icon.name, done ? "checkmark.circle.fill" : "circle", "icon of row " + index)
            verify(sameColour(icon.color, done ? Theme.mint : Qt.rgba(1, 1, 1, 0.5)), "icon colour of row " + index + ": " + icon.color)
            compare(text.font.bold, bold, "weight of row " + index)
            compare(text.color, Qt.color("white"))
            tryCompare(r, "opacity", dimmed ? 0.55 : 1)
        }

        function test_stepsTick_data() {
            return [
                { tag: "at start", ticks: 0, rows: [[false, true, false], [false, false, true], [false, false, true]] },
                { tag: "one tick", ticks: 1, rows: [[true, false, false], [false, true, false], [false, false, true]] },
                { tag: "three ticks", ticks: 3, rows: [[true, false, false], [true, false, false], [true, false, false]] },
                { tag: "five ticks", ticks: 5, rows: [[true, false, false], [true, false, false], [true, false, false]] },
            ]
        }

        function test_stepsTick(data) {
            const overlay = makeOverlay()
            compare(overlay.steps, ["Analizando imagen", "Detectando hojas", "Identificando síntomas"])
            for (let i = 0; i < data.ticks; ++i)
                overlay.tick()
            compare(overlay.step, Math.min(data.ticks, 3))
            for (let r = 0; r < 3; ++r)
                expectRow(overlay, r, data.rows[r][0], data.rows[r][1], data.rows[r][2])
            compare(findChild(overlay, "stepText").text, "Analizando imagen")
        }

        // The test window's animation clock runs ahead of the wall clock, so the timer is read,
        // not timed.
        function test_timerDrivesTheSteps() {
            const overlay = makeOverlay()
            const timer = overlay.stepTimer
            compare(timer.interval, 1400)
            verify(timer.repeat)
            verify(timer.running)
            timer.triggered()
            compare(overlay.step, 1)
        }

        function test_motionAndStill_data() {
            return [
                { tag: "motion", reduce: false, step: 0, tilt: 6, sweeping: true },
                { tag: "reduce motion", reduce: true, step: 3, tilt: 0, sweeping: false },
            ]
        }

        function test_motionAndStill(data) {
            const overlay = makeOverlay({ reduceMotion: data.reduce })
            compare(overlay.step, data.step)
            compare(findChild(overlay, "cardTilt").angle, data.tilt)
            compare(findChild(overlay, "cardTilt").axis, Qt.vector3d(1, 0.4, 0))
            compare(overlay.sweeping, data.sweeping)
            if (data.reduce) {
                for (let r = 0; r < 3; ++r)
                    expectRow(overlay, r, true, false, false)
                wait(300)
                compare(overlay.laser, 0)
            } else {
                tryVerify(() => overlay.laser > 0.05, 1000)
            }
            // The laser's travel: 160 points above the card's centre to 160 below.
            const card = findChild(overlay, "scanCard")
            const laser = findChild(overlay, "laser")
            compare(laser.y + laser.height / 2 - card.height / 2, overlay.laser * 320 - 160)
        }

        // The laser's gold glow: strong just off the line, gone past its reach, all round it.
        function test_laserGlows() {
            const overlay = makeOverlay({ reduceMotion: true })
            const laser = findChild(overlay, "laser")
            const glow = findChild(overlay, "laserGlow")
            compare(glow.width, laser.width + 2 * glow.extent)
            compare(glow.height, laser.height + 2 * glow.extent)
            waitForRendering(overlay)
            const image = grabImage(stage.Window.window.contentItem)
            const centre = laser.mapToItem(null, laser.width / 2, 0)
            const x = Math.round(centre.x)
            const top = Math.floor(centre.y)
            const bottom = Math.ceil(centre.y + laser.height)
            const golden = y => image.red(x, y) - image.blue(x, y)
            verify(golden(top - 2) > 80, "above: " + golden(top - 2))
            verify(golden(bottom + 1) > 80, "below: " + golden(bottom + 1))
            verify(golden(top - 2) > golden(top - 5) && golden(top - 5) > golden(top - 9), [golden(top - 2), golden(top - 5), golden(top - 9)])
            verify(golden(top - 16) < 20, "past its reach: " + golden(top - 16))
        }

        function test_particles_data() {
            return [
                { tag: "first", index: 0, x: 0, y: 0, d: 2 },
                { tag: "second", index: 1, x: 0.37 * 270, y: 0.53 * 338, d: 3 },
                { tag: "last", index: 25, x: 0.25 * 270, y: 0.25 * 338, d: 3 },
            ]
        }

        function test_particles(data) {
            const overlay = makeOverlay({ reduceMotion: true })
            const particles = findChild(overlay, "particles")
            compare(particles.count, 26)
            compare(particles.width, 270)
            compare(particles.height, 338)
            const dot = particles.particleRect(data.index)
            fuzzyCompare(dot.x, data.x, 1e-9)
            fuzzyCompare(dot.y, data.y, 1e-9)
            compare(dot.width, data.d)
            compare(dot.height, data.d)

            // The dot is painted where it is placed, in gold.
            // Grabbed from the whole overlay, which sits at the window's origin.
            waitForRendering(overlay)
            const image = grabImage(overlay)
            const at = particles.mapToItem(overlay, dot.x + dot.width / 2, dot.y + dot.height / 2)
            const centre = image.pixel(Math.floor(at.x), Math.floor(at.y))
            verify(centre.a > 0.3, "alpha at the centre " + centre.a)
            verify(centre.r > centre.b + 0.2, "gold, not " + centre)
        }

        function test_frameBrackets() {
            const frame = createTemporaryObject(frameComponent, stage)
            verify(frame)
            const corners = [["topLeft", 0, 0, 0], ["topRight", 258, 0, 90],
                             ["bottomLeft", 0, 333, -90], ["bottomRight", 258, 333, 180]]
            for (const [name, x, y, rotation] of corners) {
                const mark = findChild(frame, name)
                compare(mark.side, 42, name)
                compare(mark.lineWidth, 6, name)
                compare(Qt.point(mark.x, mark.y), Qt.point(x, y), name)
                compare(mark.rotation, rotation, name)
            }
            const border = findChild(frame, "frameBorder")
            compare(border.radius, 28)
            compare(border.border.width, 1)
        }

        function test_cancelIsThereFromTheFirstFrame() {
            const overlay = makeOverlay({ uploadProgress: 0 })
            const cancel = findChild(overlay, "cancelAnalysis")
            verify(cancel)
            // Before any frame has been waited for: present, large enough, named.
            verify(cancel.visible)
            verify(cancel.height >= 44 && cancel.width >= 44)
            compare(cancel.Accessible.name, "Cancelar")
            compare(cancel.Accessible.role, Accessible.Button)
            const spy = createTemporaryObject(cancelSpy, stage, { target: overlay })
            waitForRendering(overlay)
            mouseClick(cancel)
            compare(spy.count, 1)
        }

        function test_progressFollowsTheUpload_data() {
            return [
                { tag: "nothing heard yet", progress: 0, fill: 0, text: "Enviando foto…" },
                { tag: "a little sent", progress: 0.04, fill: 0.04, text: "Enviando foto 4 %" },
                { tag: "half sent", progress: 0.5, fill: 0.5, text: "Enviando foto 50 %" },
                { tag: "all sent", progress: 1, fill: 1, text: "Foto enviada, esperando el diagnóstico" },
            ]
        }

        function test_progressFollowsTheUpload(data) {
            const overlay = makeOverlay({ uploadProgress: data.progress })
            const track = findChild(overlay, "uploadProgress")
            verify(track)
            compare(track.children[0].width, track.width * data.fill)
            compare(findChild(overlay, "uploadProgressText").text, data.text)
            compare(track.Accessible.role, Accessible.ProgressBar)
            compare(track.Accessible.name, data.text)
        }
    }

    Component {
        id: cancelSpy
        SignalSpy { signalName: "cancelRequested" }
    }
}

import QtQuick
import QtTest
import Brotela
import BrotelaTest

// The scan screen: camera or picture, the review sheet's ways out, the overlay and the result
// sheet, the shutter's flash, the chips.
Item {
    id: stage
    width: 390
    height: 844

    Component {
        id: scanComponent
        ScanView { width: 390; height: 844; mode: "Diagnosticar" }
    }

    TestCase {
        name: "ScanView"
        when: windowShown

        function init() {
            Accessibility.reduceMotion = false
            Fixture.allowCamera(true)
        }

        function cleanup() {
            Fixture.allowCamera(true)
            Fixture.stallBackend(false)
            Fixture.clearPending()
        }

        function makeScreen() {
            const screen = createTemporaryObject(scanComponent, stage)
            verify(screen)
            waitForRendering(screen)
            return screen
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        // Picks a photo and waits for the review sheet to be up.
        function review(screen) {
            screen.model.pickerItem = Fixture.photoFile(1600, 1200)
            const sheet = child(screen, "reviewSheet")
            tryCompare(sheet, "presented", true)
            tryVerify(() => sheet.contentItem !== null && sheet.contentItem.objectName === "reviewView")
            tryCompare(child(sheet.presentation, "sheetPanel"), "offset", 0)
            return sheet
        }

        function test_cameraOrPicture_data() {
            return [
                { tag: "allowed", allowed: true, preview: true, message: "" },
                { tag: "refused", allowed: false, preview: false, message: "Activa la cámara en Ajustes o usa la galería." },
            ]
        }

        function test_cameraOrPicture(data) {
            Fixture.allowCamera(data.allowed)
            const screen = makeScreen()
            tryCompare(screen.model.camera, "authorized", data.allowed)
            tryCompare(screen.model, "message", data.message)
            compare(child(screen, "cameraPreview").visible, data.preview)
            compare(child(screen, "heroCacao").visible, !data.preview)
            compare(child(screen, "messageBox").visible, data.message !== "")
            compare(child(screen, "message").text, data.message)
            // The gallery works either way.
            review(screen)
        }

        function test_reviewWaysOut_data() {
            return [
                { tag: "Repetir", way: "retake", analyzing: false },
                { tag: "swipe", way: "swipe", analyzing: false },
                { tag: "Analizar", way: "analyze", analyzing: true },
            ]
        }

        function test_reviewWaysOut(data) {
            const screen = makeScreen()
            const sheet = review(screen)
            const photo = screen.model.captured
            const overlayLoader = child(screen, "overlayLoader")
            const before = AppState.history.length
            if (data.way === "retake") {
                mouseClick(child(sheet.contentItem, "retakeButton"))
            } else if (data.way === "analyze") {
                mouseClick(child(sheet.contentItem, "analyzeButton"))
                // The photo leaves the review for the overlay at once.
                compare(screen.model.hasCaptured, false)
                compare(overlayLoader.active, true)
                compare(overlayLoader.item.image, photo)
            } else {
                const strip = child(sheet.presentation, "sheetGrabStrip")
                mouseDrag(strip, strip.width / 2, 20, 0, 500, Qt.LeftButton, Qt.NoModifier, 10)
            }
            tryCompare(screen.model, "hasCaptured", false)
            tryCompare(sheet, "presented", false)
            if (!data.analyzing) {
                compare(overlayLoader.active, false)
                compare(AppState.history.length, before)
                return
            }
            // The stand-in's answer heads the history and opens the result sheet.
            tryCompare(overlayLoader, "active", false, 10000)
            compare(screen.model.message, "")
            compare(AppState.history.length, before + 1)
            const resultSheet = child(screen, "resultSheet")
            tryCompare(resultSheet, "presented", true)
            tryVerify(() => resultSheet.contentItem !== null && resultSheet.contentItem.currentItem !== null)
            const page = resultSheet.contentItem.currentItem
            compare(page.objectName, "resultView")
            compare(resultSheet.presentedItem, screen.model.resultId)
            verify(page.record !== undefined)
            // The record made from this photo: its stored copy heads the page.
            verify(!page.model.headerIsFallback)
            verify(page.model.title !== "")
            screen.model.dismissResult()
            tryCompare(resultSheet, "presented", false)
        }

        function test_cancelLeavesAStalledAnalysisAndKeepsThePhoto() {
            verify(Fixture.stallBackend(true))
            Fixture.clearPending()
            const screen = makeScreen()
            const sheet = review(screen)
            const before = AppState.history.length
            mouseClick(child(sheet.contentItem, "analyzeButton"))
            const overlayLoader = child(screen, "overlayLoader")
            compare(overlayLoader.active, true)
            // The way out is there from the overlay's first frame.
            const cancel = child(overlayLoader.item, "cancelAnalysis")
            verify(cancel.visible)
            // The review sheet still slides away over it, and the way out takes the tap meanwhile.
            verify(sheet.presented)
            mouseClick(cancel)
            verify(sheet.presented)
            // Back at the camera at once, told what became of the photo.
            tryCompare(overlayLoader, "active", false, 500)
            compare(screen.model.message, "Análisis cancelado. Guardamos la foto en Mi finca y la enviaremos más tarde.")
            verify(child(screen, "messageBox").visible)
            verify(child(screen, "shutterButton").visible)
            compare(Fixture.pendingCount(), 1)
            compare(AppState.history.length, before)
        }

        function test_shutterFlashes() {
            const screen = makeScreen()
            tryVerify(() => screen.model.camera.authorized)
            const flash = child(screen, "shutterFlash")
            const face = child(screen, "shutterFace")
            compare(flash.visible, false)
            mouseClick(child(screen, "shutterButton"))
            compare(flash.visible, true)
            compare(face.scale, 0.9)
            tryCompare(flash, "visible", false)
            compare(face.scale, 1)
            // The fake camera's photo failed.
            tryCompare(screen.model, "message", "No se pudo capturar. Inténtalo de nuevo o usa la galería.")
        }

        function test_tapFocusesThere() {
            const screen = makeScreen()
            tryVerify(() => screen.model.camera.authorized)
            const preview = child(screen, "cameraPreview")
            // Between the chips and the frame: nothing else takes the tap there.
            mouseClick(preview, 39, 244)
            tryVerify(() => Fixture.cameraFocus().x > 0)
            fuzzyCompare(Fixture.cameraFocus().x, 39 / preview.width, 1e-6)
            fuzzyCompare(Fixture.cameraFocus().y, 244 / preview.height, 1e-6)
        }

        function test_chipsPickModeAndOrgan() {
            const screen = makeScreen()
            mouseClick(child(screen, "modeChip_Identificar"))
            compare(screen.mode, "Identificar")
            compare(child(screen, "scanTitle").text, "Identificar")
            mouseClick(child(screen, "organChip_fruit"))
            compare(screen.model.organ, "fruit")
            tryCompare(child(screen, "organChip_fruit"), "scale", 1.06)
            compare(child(screen, "guide").text, screen.model.guide)
        }
    }
}

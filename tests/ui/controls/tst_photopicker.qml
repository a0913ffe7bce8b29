import QtQuick
import QtQuick.Controls
import QtTest
import Brotela
import BrotelaTest

// The scan screen's gallery button and the real picker sheet over the desktop's pictures folder
// the fixture made: the grid, a pick that reaches the review sheet, "Cancelar", another folder,
// an empty one and a file that does not decode.
Item {
    id: stage
    width: 390
    height: 844

    Component {
        id: scanComponent
        ScanView { width: 390; height: 844; mode: "Diagnosticar" }
    }

    TestCase {
        name: "PhotoPicker"
        when: windowShown

        function init() {
            Accessibility.reduceMotion = false
            Fixture.allowCamera(true)
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        // The scan screen with the picker opened by its gallery button and settled.
        function openPicker() {
            const screen = createTemporaryObject(scanComponent, stage)
            verify(screen)
            waitForRendering(screen)
            mouseClick(child(screen, "galleryButton"))
            const sheet = child(screen, "photoPicker")
            tryCompare(sheet, "presented", true)
            tryVerify(() => sheet.contentItem !== null)
            tryCompare(child(sheet.presentation, "sheetPanel"), "offset", 0)
            return { screen: screen, sheet: sheet }
        }

        function gridOf(sheet) {
            const grid = child(sheet.contentItem, "photoGrid")
            tryVerify(() => !sheet.picker.loading)
            return grid
        }

        function cellAt(grid, index) {
            grid.positionViewAtIndex(index, GridView.Contain)
            const cell = grid.itemAtIndex(index)
            verify(cell, "cell " + index)
            return cell
        }

        // The colour drawn at the middle of a cell's thumbnail, read from the window.
        function thumbnailColour(sheet, cell) {
            const thumbnail = child(cell, "photoThumbnail")
            tryCompare(thumbnail, "status", Image.Ready)
            waitForRendering(thumbnail)
            const centre = thumbnail.mapToItem(sheet.presentation, thumbnail.width / 2, thumbnail.height / 2)
            return grabImage(sheet.presentation).pixel(centre.x, centre.y)
        }

        function isGreen(colour) { return colour.g > 0.5 && colour.r < 0.35 && colour.b < 0.4 }
        function isRed(colour) { return colour.r > 0.6 && colour.g < 0.35 }

        function test_picksFromThePicturesFolder() {
            const opened = openPicker()
            const sheet = opened.sheet
            compare(sheet.picker.folder, Fixture.picturesFolder())
            const grid = gridOf(sheet)
            // The two photos, not the note; newest first, in three columns of squares.
            tryCompare(grid, "count", 2)
            compare(grid.columns, 3)
            compare(grid.cellWidth, grid.cellHeight)
            fuzzyCompare(grid.cellWidth, 130, 0.5)
            const newest = cellAt(grid, 0)
            verify(newest.Accessible.name.startsWith("Foto del "), newest.Accessible.name)
            compare(newest.Accessible.description, "nueva.jpg")
            verify(isGreen(thumbnailColour(sheet, newest)), "the newest photo comes first")
            verify(isRed(thumbnailColour(sheet, cellAt(grid, 1))), "the older photo follows")
            // Decoded at the tile's size, not the photo's 800 × 600.
            const thumbnail = child(newest, "photoThumbnail")
            verify(thumbnail.implicitWidth <= Math.ceil(thumbnail.width * Screen.devicePixelRatio) * 4 / 3 + 1,
                   "thumbnail decoded " + thumbnail.implicitWidth + " wide")
            verify(thumbnail.implicitHeight <= Math.ceil(thumbnail.height * Screen.devicePixelRatio) + 1)

            mouseClick(newest)
            // The picker leaves and the review sheet shows the photo picked.
            tryCompare(sheet, "presented", false)
            const review = child(opened.screen, "reviewSheet")
            tryCompare(review, "presented", true)
            tryVerify(() => review.contentItem !== null && review.contentItem.objectName === "reviewView")
            compare(String(opened.screen.model.pickerItem), Fixture.picturesFolder() + "/nueva.jpg")
            verify(isGreen(Fixture.centreColour(opened.screen.model.captured)))
            opened.screen.model.retake()
            tryCompare(review, "presented", false)
        }

        function test_cancelPicksNothing() {
            const opened = openPicker()
            gridOf(opened.sheet)
            const cancel = child(opened.sheet.contentItem, "photoPickerCancel")
            compare(cancel.Accessible.name, "Cancelar")
            mouseClick(cancel)
            tryCompare(opened.sheet, "presented", false)
            compare(opened.screen.model.hasCaptured, false)
            compare(child(opened.screen, "reviewSheet").presented, false)
        }

        function test_otherFolders_data() {
            return [
                { tag: "memory card", folder: "Tarjeta", count: 1, empty: "", picks: true },
                { tag: "empty", folder: "Vacía", count: 0, empty: "No hay fotos en esta carpeta.", picks: false },
                // The file is listed by its name; picked, it does not decode, and nothing happens.
                { tag: "undecodable", folder: "Rotas", count: 1, empty: "", picks: false },
            ]
        }

        function test_otherFolders(data) {
            const opened = openPicker()
            const sheet = opened.sheet
            gridOf(sheet)
            const stack = sheet.contentItem
            mouseClick(child(stack, "photoPickerFolders"))
            tryVerify(() => stack.currentItem && stack.currentItem.objectName === "photoPickerPlaces")
            // Taps reach the page once the stack has finished sliding it in.
            const page = stack.currentItem
            tryCompare(page.StackView, "status", StackView.Active)
            tryCompare(page.StackView.view, "busy", false)
            // Its title reads whole beside the way back, with "Cancelar" gone from the bar.
            const title = child(stack, "inlineTitle")
            compare(title.text, "Carpetas")
            verify(!title.truncated, "the title is elided")
            const list = child(stack.currentItem, "placeList")
            // The places: the subfolders among them, each a named button.
            const place = child(list, "place_subfolder_" + data.folder)
            compare(place.Accessible.name, data.folder + ", carpeta")
            verify(findChild(list, "place_home_Carpeta personal"), "home is a place")
            mouseClick(place)
            tryVerify(() => stack.currentItem && stack.currentItem.objectName === "photoPickerPhotos")
            tryCompare(stack.currentItem.StackView, "status", StackView.Active)
            tryCompare(stack.currentItem.StackView.view, "busy", false)
            compare(String(sheet.picker.folder), Fixture.picturesFolder() + "/" + data.folder)
            const grid = gridOf(sheet)
            tryCompare(grid, "count", data.count)
            const empty = child(stack, "photoPickerEmpty")
            compare(empty.visible, data.empty !== "")
            if (data.empty !== "") {
                compare(empty.text, data.empty)
                mouseClick(child(stack, "photoPickerCancel"))
                tryCompare(sheet, "presented", false)
                return
            }
            mouseClick(cellAt(grid, 0))
            tryCompare(sheet, "presented", false)
            const review = child(opened.screen, "reviewSheet")
            if (data.picks) {
                tryCompare(review, "presented", true)
                opened.screen.model.retake()
                tryCompare(review, "presented", false)
            } else {
                // Long enough for the file to be read and refused on its worker.
                wait(500)
                compare(review.presented, false)
                compare(opened.screen.model.message, "")
            }
        }
    }
}

import QtQuick
import QtTest
import Brotela

// Sheets at window level: over a bar declared elsewhere, one over another, the item form with
// its identities, rounded corners cut over the content, and the appeared/disappeared their
// content hears.
Item {
    id: stage
    width: 390
    height: 844

    Rectangle { anchors.fill: parent; color: "black" }

    Component {
        id: sceneComponent
        Item {
            id: scene
            anchors.fill: parent
            property bool outerOpen: false
            property bool innerOpen: false
            property var box: undefined
            property var log: []
            property alias outer: outer
            property alias boxed: boxed

            // The sheet is declared deep inside a screen; the bar is the screen's later sibling
            // with a high z, as the root's floating bar is.
            Item {
                anchors.fill: parent
                Item {
                    anchors.fill: parent
                    Sheet {
                        id: outer
                        objectName: "outer"
                        open: scene.outerOpen
                        background: "#00ff00"
                        onDismissed: scene.outerOpen = false
                        contentComponent: Component {
                            Item {
                                property alias inner: inner
                                signal appeared()
                                signal disappeared()
                                onAppeared: scene.log = scene.log.concat(["outer appeared"])
                                onDisappeared: scene.log = scene.log.concat(["outer disappeared"])
                                Sheet {
                                    id: inner
                                    objectName: "inner"
                                    open: scene.innerOpen
                                    background: "#0000ff"
                                    onDismissed: scene.innerOpen = false
                                    contentComponent: Component { Item {} }
                                }
                            }
                        }
                    }
                    Sheet {
                        id: boxed
                        item: scene.box
                        onDismissed: scene.box = null
                        contentComponent: Component { Item { property var sheetItem } }
                    }
                }
            }
            Rectangle {
                objectName: "bar"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 100
                z: 500
                color: "red"
            }
        }
    }

    // Open from the moment it is made, as the language chooser is on a first start.
    Component {
        id: openAtStart
        Item {
            anchors.fill: parent
            property alias sheet: sheet
            Sheet {
                id: sheet
                open: true
                contentComponent: Component {
                    NavigationStack { initialItem: Item { property string title: "Elige tu idioma" } }
                }
            }
        }
    }

    // A sheet whose content paints every pixel of it, into the corners.
    Component {
        id: filledSheet
        Item {
            anchors.fill: parent
            property alias sheet: sheet
            Sheet {
                id: sheet
                open: true
                contentComponent: Component { Rectangle { color: "magenta" } }
            }
        }
    }

    TestCase {
        id: testCase
        name: "Sheets"
        when: windowShown

        SignalSpy { id: closedSpy; signalName: "closed" }

        function init() { Accessibility.reduceMotion = false }
        function cleanup() { Accessibility.reduceMotion = false }

        function windowPixel(x, y) {
            const image = grabImage(stage.Window.window.contentItem)
            return { r: image.red(x, y), g: image.green(x, y), b: image.blue(x, y) }
        }

        function waitUp(sheet) {
            tryCompare(findChild(sheet, "sheetPanel"), "y", sheet.topGap)
        }

        function test_overTheBarAndUnderTheNextSheet() {
            const scene = createTemporaryObject(sceneComponent, stage)
            scene.outerOpen = true
            waitUp(scene.outer)
            compare(scene.outer.presentation.parent, stage.Window.window.contentItem)
            // The bar at the bottom is covered by the sheet's own colour.
            let pixel = windowPixel(195, 800)
            verify(pixel.g > 200 && pixel.r < 60, JSON.stringify(pixel))

            scene.innerOpen = true
            const inner = scene.outer.contentItem.inner
            waitUp(inner)
            verify(inner.presentation.z > scene.outer.presentation.z)
            pixel = windowPixel(195, 800)
            verify(pixel.b > 200 && pixel.g < 60 && pixel.r < 60, JSON.stringify(pixel))

            // Closing the lower sheet takes the one opened from it along.
            scene.outerOpen = false
            tryCompare(scene.outer, "presented", false)
            pixel = windowPixel(195, 800)
            verify(pixel.r > 200 && pixel.g < 60, JSON.stringify(pixel))
        }

        function test_openAtStartRisesFromBelow() {
            const scene = createTemporaryObject(openAtStart, stage)
            const panel = findChild(scene.sheet, "sheetPanel")
            let highest = panel.y
            tryVerify(() => {
                highest = Math.min(highest, panel.y)
                return panel.y === scene.sheet.topGap
            })
            compare(highest, scene.sheet.topGap)
            // A stack inside a sheet starts below the status bar already: no inset of its own.
            compare(scene.sheet.contentItem.topInset, 0)
        }

        function test_roundedTopCorners() {
            const scene = createTemporaryObject(sceneComponent, stage)
            scene.outerOpen = true
            waitUp(scene.outer)
            const top = Math.round(scene.outer.topGap)
            // Just inside the corner lies what is behind (the dimmed black), not the sheet.
            const corner = windowPixel(1, top + 1)
            verify(corner.g < 60, JSON.stringify(corner))
            const edge = windowPixel(195, top + 1)
            verify(edge.g > 200, JSON.stringify(edge))
            const side = windowPixel(1, top + 40)
            verify(side.g > 200, JSON.stringify(side))
        }

        // Each corner of the panel, 12 points round: its outermost pixel shows what is behind
        // (the dimmed black), not the content; the pixel the arc halves is a blend of the two;
        // the pixel at the arc's centre is the content's.
        function test_cornersCutOverTheContent_data() {
            return [
                { tag: "top left", outside: [1, 1], arc: [3, 3], inside: [12, 12] },
                { tag: "top right", outside: [388, 1], arc: [386, 3], inside: [377, 12] },
                { tag: "bottom left", outside: [1, -2], arc: [3, -4], inside: [12, -13] },
                { tag: "bottom right", outside: [388, -2], arc: [386, -4], inside: [377, -13] },
            ]
        }

        function test_cornersCutOverTheContent(data) {
            const scene = createTemporaryObject(filledSheet, stage)
            waitUp(scene.sheet)
            const top = Math.round(scene.sheet.topGap)
            // Rows counted from the top of the panel, or from the window's bottom when negative.
            const at = point => windowPixel(point[0], point[1] >= 0 ? top + point[1] : stage.height + point[1])
            const outside = at(data.outside)
            verify(outside.r < 40 && outside.b < 40, JSON.stringify(outside))
            const arc = at(data.arc)
            verify(arc.r > 60 && arc.r < 200 && Math.abs(arc.r - arc.b) < 12 && arc.g < 20, JSON.stringify(arc))
            const inside = at(data.inside)
            verify(inside.r > 240 && inside.b > 240 && inside.g < 20, JSON.stringify(inside))
        }

        function test_contentHearsAppearedAndDisappeared() {
            const scene = createTemporaryObject(sceneComponent, stage)
            scene.outerOpen = true
            tryCompare(scene, "log", ["outer appeared"])
            scene.outerOpen = false
            tryCompare(scene, "log", ["outer appeared", "outer disappeared"])
            tryCompare(scene.outer, "contentItem", null)
        }

        function test_itemFormPresentsEachIdentityAnew() {
            const scene = createTemporaryObject(sceneComponent, stage)
            const sheet = scene.boxed
            closedSpy.target = sheet
            closedSpy.clear()

            scene.box = { id: "a" }
            waitUp(sheet)
            const first = sheet.contentItem
            compare(first.sheetItem.id, "a")

            // The same identity in a new value keeps the sheet as it is.
            scene.box = { id: "a" }
            waitForRendering(stage)
            compare(closedSpy.count, 0)
            verify(sheet.contentItem === first)

            // Another identity: this presentation leaves and a new one comes.
            scene.box = { id: "b" }
            tryCompare(closedSpy, "count", 1)
            tryVerify(() => sheet.contentItem !== null && sheet.contentItem !== first)
            compare(sheet.contentItem.sheetItem.id, "b")
            waitUp(sheet)

            scene.box = null
            tryCompare(closedSpy, "count", 2)
            verify(!sheet.presented)
            waitForRendering(stage)
            compare(closedSpy.count, 2)
        }
    }
}

import QtQuick
import QtTest
import Brotela

// The sheet's open, swipe and close cycle and the navigation stack's push and back.
Item {
    id: stage
    width: 390
    height: 844

    TestCase {
        id: testCase
        name: "Components"
        when: windowShown

        Component {
            id: sheetComponent
            Item {
                id: owner
                anchors.fill: parent
                property bool flag: false
                property alias sheet: sheet
                Sheet {
                    id: sheet
                    open: owner.flag
                    onDismissed: owner.flag = false
                    contentComponent: Component { Rectangle { objectName: "sheetContent"; color: "white" } }
                }
            }
        }

        Component {
            id: stackComponent
            NavigationStack {
                width: 390
                height: 600
                initialItem: Item { property string title: "Primera" }
            }
        }

        Component { id: pageComponent; Item { property string title: "Segunda" } }

        Component {
            id: materialComponent
            Item {
                anchors.fill: parent
                property alias holder: holder
                property alias material: material
                Rectangle { id: backdrop; anchors.fill: parent; color: "green" }
                Item {
                    id: holder
                    x: 20
                    y: 30
                    Item {
                        x: 0
                        y: 0
                        FrostedMaterial { id: material; x: 5; y: 7; width: 100; height: 50; backdrop: backdrop }
                    }
                }
            }
        }

        // What lies behind the material changes after it is built: a sibling shows or moves in
        // front, an opaque cover slides away, a list scrolls the material over a picture.
        Component {
            id: changingBehindComponent
            Item {
                anchors.fill: parent
                property alias late: late
                property alias cover: cover
                property alias holder: holder
                property alias list: list
                property alias listMaterial: listMaterial
                property alias picture: picture
                property alias material: material
                Rectangle { id: below; objectName: "below"; x: 0; y: 0; width: 390; height: 400; radius: 2; color: "navy" }
                Rectangle { id: cover; x: 0; y: 0; width: 200; height: 200; color: "green" }
                Rectangle { id: late; x: 10; y: 10; width: 80; height: 40; radius: 3; color: "red"; visible: false }
                Item {
                    id: holder
                    x: 20
                    y: 30
                    FrostedMaterial { id: material; width: 100; height: 50 }
                }
                Rectangle { id: picture; x: 0; y: 420; width: 390; height: 400; color: "orange" }
                Flickable {
                    id: list
                    x: 0
                    y: 420
                    width: 390
                    height: 400
                    contentHeight: 1200
                    FrostedMaterial { id: listMaterial; x: 10; y: 300; width: 120; height: 60 }
                }
            }
        }

        // A material blurring one plain colour: found behind it, or named as its backdrop under
        // a white cover, so that the colour seen through the material is its own drawing.
        Component {
            id: paintedComponent
            Item {
                id: painted
                anchors.fill: parent
                property bool named: false
                property alias paint: paint
                property alias material: material
                Rectangle { id: paint; width: 390; height: 200; color: "red" }
                Rectangle { visible: painted.named; x: 40; y: 40; width: 120; height: 80; color: "white" }
                FrostedMaterial {
                    id: material
                    x: 40; y: 40; width: 120; height: 80
                    tint: "transparent"
                    backdrop: painted.named ? paint : null
                }
            }
        }

        Component {
            id: sheetWithButton
            Sheet {
                open: true
                contentComponent: Component {
                    Item {
                        property int taps: 0
                        MouseArea { objectName: "topButton"; x: 300; y: 8; width: 60; height: 30; onClicked: parent.taps++ }
                    }
                }
            }
        }

        SignalSpy { id: closedSpy; signalName: "closed" }
        SignalSpy { id: dismissedSpy; signalName: "dismissed" }

        function test_sheetCycle() {
            const owner = createTemporaryObject(sheetComponent, stage)
            const sheet = owner.sheet
            closedSpy.target = sheet
            closedSpy.clear()
            dismissedSpy.target = sheet
            dismissedSpy.clear()
            verify(!sheet.presented)
            compare(sheet.contentItem, null)

            owner.flag = true
            tryCompare(findChild(sheet, "sheetPanel"), "y", sheet.topGap)
            const first = sheet.contentItem
            verify(first)

            // A short, slow pull springs back and keeps the sheet.
            // (Points are taken on the sheet, which stays put while the panel follows the finger.)
            const top = sheet.topGap + 20
            mousePress(sheet, 195, top)
            for (let step = 1; step <= 6; ++step)
                mouseMove(sheet, 195, top + 12 * step, 60)
            mouseRelease(sheet, 195, top + 72, Qt.LeftButton, Qt.NoModifier, 60)
            tryCompare(findChild(sheet, "sheetPanel"), "y", sheet.topGap)
            compare(dismissedSpy.count, 0)
            verify(owner.flag)

            // A long one asks to close; the owner's answer closes it.
            mouseDrag(findChild(sheet, "sheetGrabStrip"), 195, 20, 0, 420)
            compare(dismissedSpy.count, 1)
            verify(!owner.flag)
            tryCompare(closedSpy, "count", 1)
            verify(!sheet.presented)
            compare(sheet.contentItem, null)

            // Content is built anew at every opening.
            owner.flag = true
            tryVerify(() => sheet.contentItem !== null)
            verify(sheet.contentItem !== first)
            // Closing by the owner alone reports the closing as well.
            owner.flag = false
            tryCompare(closedSpy, "count", 2)
        }

        function test_sheetUnderReduceMotionFades() {
            Accessibility.reduceMotion = true
            const owner = createTemporaryObject(sheetComponent, stage)
            const sheet = owner.sheet
            const panel = findChild(sheet, "sheetPanel")
            owner.flag = true
            // In place at once, only fading in.
            compare(panel.y, sheet.topGap)
            tryCompare(panel, "opacity", 1)
            Accessibility.reduceMotion = false
        }

        function behindItems(material) {
            return material.behind.filter(entry => entry.item !== undefined).map(entry => entry.item)
        }

        function test_materialFindsWhatChangesBehindIt() {
            const scene = createTemporaryObject(changingBehindComponent, stage)
            // Under the opaque cover, nothing further back shows.
            tryVerify(() => behindItems(scene.material).length === 1
                      && behindItems(scene.material)[0] === scene.cover)

            // A sibling that appears behind it once built is blurred too...
            scene.late.visible = true
            tryVerify(() => behindItems(scene.material).indexOf(scene.late) >= 0)
            // ...and no more once it is raised in front.
            scene.late.z = 1
            tryVerify(() => behindItems(scene.material).indexOf(scene.late) < 0)
            verify(behindItems(scene.material).indexOf(scene.cover) >= 0)

            // Moved out from under the cover, as a sheet slides: what lies further back shows.
            scene.holder.x = 250
            tryVerify(() => behindItems(scene.material).indexOf(scene.cover) >= 0
                      && behindItems(scene.material)[0].objectName === "below")
            // And back under it: only the cover again.
            scene.holder.x = 20
            tryVerify(() => behindItems(scene.material).length === 1
                      && behindItems(scene.material)[0] === scene.cover)
        }

        function test_materialFollowsAScrollingList() {
            const scene = createTemporaryObject(changingBehindComponent, stage)
            const copy = () => findChild(scene.listMaterial, "behindCopy")
            // The picture is the opaque thing behind the list: its part under the material is copied.
            tryVerify(() => behindItems(scene.listMaterial).length === 1
                      && behindItems(scene.listMaterial)[0] === scene.picture)
            tryVerify(() => copy() !== null && copy().sourceItem === scene.picture)
            tryCompare(copy(), "sourceRect", Qt.rect(10, 300, 120, 60))
            scene.list.contentY = 150
            tryCompare(copy(), "sourceRect", Qt.rect(10, 150, 120, 60))
            scene.list.contentY = 20
            tryCompare(copy(), "sourceRect", Qt.rect(10, 280, 120, 60))
        }

        function test_materialFollowsWhatLiesBehind() {
            const scene = createTemporaryObject(materialComponent, stage)
            tryCompare(scene.material, "backdropRect", Qt.rect(25, 37, 100, 50))
            // An ancestor moves, as a list scrolls: the blurred part moves with it.
            scene.holder.y = 230
            tryCompare(scene.material, "backdropRect", Qt.rect(25, 237, 100, 50))
        }

        function shows(item, expected) {
            const seen = grabImage(item).pixel(item.width / 2, item.height / 2)
            return Math.abs(seen.r - expected.r) < 0.03 && Math.abs(seen.g - expected.g) < 0.03
                    && Math.abs(seen.b - expected.b) < 0.03
        }

        function test_heldMaterialKeepsItsBlurUntilLetGo_data() {
            return [{ tag: "found behind", named: false }, { tag: "named backdrop", named: true }]
        }

        // At rest the blur follows what changes behind; held, it keeps what it had; let go, it
        // shows what lies behind now.
        function test_heldMaterialKeepsItsBlurUntilLetGo(data) {
            const scene = createTemporaryObject(paintedComponent, stage, { named: data.named })
            tryVerify(() => behindItems(scene.material).length === 1 && behindItems(scene.material)[0] === scene.paint)
            tryVerify(() => shows(scene.material, Qt.color("red")))
            scene.paint.color = "lime"
            tryVerify(() => shows(scene.material, Qt.color("lime")))

            scene.material.held = true
            scene.paint.color = "blue"
            wait(100)
            verify(shows(scene.material, Qt.color("lime")))
            verify(shows(scene.paint, Qt.color("blue")))

            scene.material.held = false
            tryVerify(() => shows(scene.material, Qt.color("blue")))
        }

        function test_controlsUnderTheSwipeStripStillTap() {
            const sheet = createTemporaryObject(sheetWithButton, stage)
            tryCompare(findChild(sheet, "sheetPanel"), "y", sheet.topGap)
            mouseClick(findChild(sheet.contentItem, "topButton"))
            compare(sheet.contentItem.taps, 1)
        }

        function test_navigationStack() {
            const stack = createTemporaryObject(stackComponent, stage)
            compare(stack.title, "Primera")
            verify(findChild(stack, "largeTitle").visible)
            verify(!findChild(stack, "navigationBack").visible)

            stack.push(pageComponent)
            compare(stack.depth, 2)
            compare(stack.title, "Segunda")
            verify(findChild(stack, "navigationBack").visible)
            verify(findChild(stack, "inlineTitle").visible)
            verify(!findChild(stack, "largeTitle").visible)

            mouseClick(findChild(stack, "navigationBack"))
            tryCompare(stack, "depth", 1)
            compare(stack.title, "Primera")
        }
    }
}

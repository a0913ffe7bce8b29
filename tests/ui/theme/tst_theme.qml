import QtQuick
import QtTest
import Brotela

// The logo's geometry, the floating leaf's two poses, the glass card's no-padding rule.
Item {
    id: stage
    width: 400
    height: 400

    TestCase {
        id: testCase
        name: "Theme"
        when: windowShown

        Component { id: logoComponent; LogoView {} }
        Component { id: leafComponent; FloatingLeaf {} }
        Component {
            id: cardComponent
            GlassCard {
                Rectangle { objectName: "cardContent"; width: 200; height: 90; color: "red" }
            }
        }

        function test_logoGeometry_data() {
            return [
                { tag: "52", size: 52, radius: 14.56, emblem: 21.84, inset: 6.24 },
                { tag: "120", size: 120, radius: 33.6, emblem: 50.4, inset: 14.4 },
            ]
        }

        function test_logoGeometry(data) {
            const logo = createTemporaryObject(logoComponent, stage, { size: data.size })
            compare(logo.width, data.size)
            compare(logo.height, data.size)
            fuzzyCompare(logo.tileRadius, data.radius, 1e-9)
            fuzzyCompare(logo.emblemSize, data.emblem, 1e-9)
            fuzzyCompare(logo.bracketInset, data.inset, 1e-9)
            fuzzyCompare(findChild(logo, "emblem").size, data.emblem, 1e-9)

            // Each mark's corner point (its path's (0, 0)) lands in a corner of the inset square.
            const s = data.size
            const i = data.inset
            const corners = { topLeft: [i, i], topRight: [s - i, i], bottomLeft: [i, s - i], bottomRight: [s - i, s - i] }
            const rotations = { topLeft: 0, topRight: 90, bottomLeft: -90, bottomRight: 180 }
            for (const name in corners) {
                const mark = findChild(logo, name)
                verify(mark, name)
                compare(mark.width, 10)
                compare(mark.rotation, rotations[name])
                const at = mark.mapToItem(logo, 0, 0)
                fuzzyCompare(at.x, corners[name][0], 1e-6)
                fuzzyCompare(at.y, corners[name][1], 1e-6)
            }
        }

        function test_floatingLeafStillUnderReduceMotion() {
            const leaf = createTemporaryObject(leafComponent, stage, { reduceMotion: true })
            waitForRendering(leaf)
            waitForRendering(leaf)
            verify(!leaf.animate)
            verify(!leaf.swinging)
            compare(leaf.angle, -24)
            compare(leaf.verticalOffset, 8)
            const rotation = findChild(leaf, "leafRotation")
            verify(rotation)
            compare(rotation.angle, -24)
            compare(rotation.axis, Qt.vector3d(0.25, 1, 0))
        }

        function test_floatingLeafSwings() {
            const leaf = createTemporaryObject(leafComponent, stage, { reduceMotion: false })
            verify(leaf.animate)
            verify(leaf.swinging)
            tryVerify(() => leaf.angle > -20 && leaf.verticalOffset < 6)
            // Turning reduce motion on brings it back to rest.
            leaf.reduceMotion = true
            verify(!leaf.swinging)
            compare(leaf.angle, -24)
            compare(leaf.verticalOffset, 8)
        }

        function test_glassCardAddsNoPadding() {
            const card = createTemporaryObject(cardComponent, stage)
            compare(card.implicitWidth, 200)
            compare(card.implicitHeight, 90)
            compare(card.radius, 26)
            const content = findChild(card, "cardContent")
            const at = content.mapToItem(card, 0, 0)
            compare(at.x, 0)
            compare(at.y, 0)
        }
    }
}

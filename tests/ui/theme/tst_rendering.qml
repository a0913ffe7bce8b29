import QtQuick
import QtTest
import Brotela

// Text and symbols are antialiased in grey, as on the phone: white on black leaves every pixel
// neutral, with no colour fringes at the glyphs' edges.
Item {
    id: stage
    width: 300
    height: 200

    Component {
        id: sample
        Rectangle {
            anchors.fill: parent
            color: "black"
            property alias label: label
            Text {
                id: label
                x: 10; y: 10
                text: "Inicio Mi finca"
                font: TextStyle.font("caption2", Font.Bold)
                color: "white"
            }
            Text {
                x: 10; y: 40
                text: "Asistente Brotela"
                font: TextStyle.system(30, Font.ExtraBold, true)
                color: "white"
            }
            Text {
                x: 10; y: 90
                text: "Velocidad"
                font: TextStyle.font("body")
                renderType: Text.NativeRendering
                color: "white"
            }
            Row {
                x: 10; y: 130
                Icon { name: "house.fill"; size: 17; color: "white" }
                Icon { name: "sparkles"; size: 17; color: "white" }
                Icon { name: "camera.fill"; size: 40; color: "white" }
            }
        }
    }

    TestCase {
        name: "Rendering"
        when: windowShown

        function test_greyscaleAntialiasing() {
            const scene = createTemporaryObject(sample, stage)
            waitForRendering(scene)
            const image = grabImage(scene)
            let worst = 0
            let inked = 0
            for (let y = 0; y < image.height; ++y) {
                for (let x = 0; x < image.width; ++x) {
                    const r = image.red(x, y), g = image.green(x, y), b = image.blue(x, y)
                    const d = Math.max(Math.abs(r - g), Math.abs(g - b), Math.abs(r - b))
                    worst = Math.max(worst, d)
                    if (r > 128)
                        ++inked
                }
            }
            verify(inked > 500, "the texts were drawn")
            verify(worst <= 3, "largest channel difference " + worst)
        }
    }
}

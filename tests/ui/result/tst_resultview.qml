import QtQuick
import QtTest
import Brotela
import BrotelaTest

// The result screen as drawn: every card of a full stand-in diagnosis, the count-up of its
// metrics with and without motion, the header's fallback picture and the assistant sheet.
Item {
    id: stage
    width: 390
    height: 844

    Component {
        id: resultComponent
        ResultView { anchors.fill: parent }
    }

    TestCase {
        id: testCase
        name: "ResultView"
        when: windowShown

        function cleanup() { Accessibility.reduceMotion = false }

        function makePage(record) {
            const page = createTemporaryObject(resultComponent, stage, { record: record })
            verify(page)
            return page
        }

        function numberOf(page, index) {
            const metric = findChild(page, "metric" + index)
            verify(metric, "metric " + index)
            return findChild(metric, "metricNumber")
        }

        function test_fullDiagnosisShowsEveryCard() {
            const page = makePage(ResultFixtures.fullRecord())
            const expected = ["Qué está pasando", "Síntomas visibles", "Caldo bordelés al 1 %",
                              "Tratamiento comercial", "Prevención", "Seguridad", "Seguimiento"]
            for (let i = 0; i < expected.length; ++i) {
                const card = findChild(page, "section" + i)
                verify(card, "card " + i)
                compare(card.title, expected[i])
                verify(card.height > 36, "card " + i + " has its text")
            }
            verify(!findChild(page, "section" + expected.length))
            compare(findChild(page, "resultTitle").text, "Mazorca negra")
            verify(findChild(page, "metric1"), "the damaged-area tile")
            compare(findChild(page, "appliedButton").text, "Marcar tratamiento aplicado")
        }

        // The severity word stays inside its tile at the phone's width, "Moderada" included.
        function test_severityWordFitsItsTile() {
            const page = makePage(ResultFixtures.fullRecord())
            const tile = findChild(page, "severityTile")
            const label = findChild(page, "severityLabel")
            verify(tile && label)
            compare(label.text, "Moderada")
            waitForRendering(page)
            const left = label.mapToItem(tile, (label.width - label.contentWidth) / 2, 0).x
            verify(left >= 0 && left + label.contentWidth <= tile.width,
                   "word " + left + " + " + label.contentWidth + " in a tile of " + tile.width)
        }

        function test_countUpEndsAtItsValue() {
            const page = makePage(ResultFixtures.fullRecord())
            const confidence = page.model.metrics[0].value
            const damaged = page.model.metrics[1].value
            verify(confidence > 0 && damaged > 0)
            // A new tile starts from 0 and takes its time.
            compare(numberOf(page, 0).text, "0%")
            tryCompare(numberOf(page, 0), "text", confidence + "%", 3000)
            tryCompare(numberOf(page, 1), "text", damaged + "%", 3000)

            // Coming into view again does not roll again.
            tryCompare(findChild(page, "metric0"), "clock", 1)
            page.appeared()
            compare(findChild(page, "metric0").clock, 1)
            compare(numberOf(page, 0).text, confidence + "%")
        }

        function test_reduceMotionShowsTheNumberAtOnce() {
            Accessibility.reduceMotion = true
            const page = makePage(ResultFixtures.fullRecord())
            compare(numberOf(page, 0).text, page.model.metrics[0].value + "%")
            compare(numberOf(page, 1).text, page.model.metrics[1].value + "%")
        }

        function test_sparseDiagnosis() {
            const page = makePage(ResultFixtures.sparseRecord())
            compare(findChild(page, "resultTitle").text, "Diagnóstico")
            compare(findChild(page, "resultSubtitle").text, "Cultivo · Litoral · Severidad Leve")
            compare(findChild(page, "section0").title, "Seguimiento")
            verify(!findChild(page, "section1"))
            verify(!findChild(page, "metric1"), "no damaged-area tile without a percentage")
        }

        function test_badPhotoFallsBackToHeroCacao() {
            const page = makePage(ResultFixtures.badPhotoRecord())
            const photo = findChild(page, "headerPhoto")
            tryCompare(photo, "hasImage", true, 5000)
            verify(photo.fallback)
        }

        function test_appliedButtonFlipsItsTitle() {
            const page = makePage(ResultFixtures.sparseRecord())
            const button = findChild(page, "appliedButton")
            findChild(page, "resultScroll").contentY = button.mapToItem(findChild(page, "resultScroll").contentItem, 0, 0).y - 100
            mouseClick(button)
            compare(button.text, "Tratamiento aplicado ✓")
            mouseClick(button)
            compare(button.text, "Marcar tratamiento aplicado")
        }

        function test_assistantOpensOverTheResult() {
            const page = makePage(ResultFixtures.fullRecord())
            const button = findChild(page, "assistantButton")
            const scroll = findChild(page, "resultScroll")
            scroll.contentY = button.mapToItem(scroll.contentItem, 0, 0).y - 100
            mouseClick(button)
            const sheet = findChild(page, "resultAssistantSheet")
            verify(sheet.open)
            tryVerify(() => sheet.contentItem !== null)
            // The assistant's own model holds this record's diagnosis.
            compare(ResultFixtures.conditionOf(sheet.contentItem.model.diagnosis), "Mazorca negra")
            page.model.showAssistant = false
            tryCompare(sheet, "presented", false, 3000)
        }
    }
}

import QtQuick
import QtTest
import Brotela
import BrotelaTest

// The profile form: the rate slider's ends, the language picker, the place and weather rows at
// start, and a crop opening the assistant sheet from the root's profile tab.
Item {
    id: stage
    width: 390
    height: 844

    TestCase {
        id: testCase
        name: "ProfileView"
        when: windowShown

        Component {
            id: profileComponent
            ProfileView { width: 390; height: 844 }
        }

        Component {
            id: contentComponent
            ContentView { width: 390; height: 844 }
        }

        property real rateBefore
        property string languageBefore

        function init() {
            Fixture.storeLanguage("es")
            rateBefore = AppState.voiceRate
            languageBefore = AppState.language
        }

        function cleanup() {
            AppState.voiceRate = rateBefore
            AppState.language = languageBefore
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        // Scrolls the form until item is on screen.
        function reveal(view, item) {
            const form = child(view, "profileForm")
            const top = item.mapToItem(form.contentItem, 0, 0).y
            form.contentY = Math.max(0, Math.min(top - 100, form.contentHeight - form.height))
            waitForRendering(view)
        }

        function test_sliderEndsAreExact() {
            const view = createTemporaryObject(profileComponent, stage)
            waitForRendering(view)
            const slider = child(child(view, "rateRow"), "slider")
            compare(slider.value, AppState.voiceRate)
            const y = slider.height / 2
            mouseDrag(slider, slider.width / 2, y, slider.width, 0)
            verify(AppState.voiceRate === 0.65, "top end " + AppState.voiceRate)
            mouseDrag(slider, slider.width - 4, y, -slider.width, 0)
            verify(AppState.voiceRate === 0.35, "bottom end " + AppState.voiceRate)
        }

        function test_languagePickerSetsTheLanguage() {
            const view = createTemporaryObject(profileComponent, stage)
            waitForRendering(view)
            const picker = child(view, "languagePicker")
            compare(child(picker, "pickerValue").text, "🇬🇶 Español · Guinea Ecuatorial")
            mouseClick(picker)
            const menu = child(picker, "pickerMenu")
            tryVerify(() => menu.opened)
            const french = child(menu.contentItem, "pickerEntry_fr")
            compare(french.text, "🇬🇦 Français · Gabon")
            mouseClick(french)
            compare(AppState.language, "fr")
            compare(child(picker, "pickerValue").text, "🇬🇦 Français · Gabon")
        }

        function test_placeAndWeatherBeforeAnythingIsKnown() {
            verify(AppState.placeName === "")
            const view = createTemporaryObject(profileComponent, stage)
            waitForRendering(view)
            compare(child(view, "placeRow").text, AppState.province + " · Guinea Ecuatorial")
            compare(child(view, "weatherText").text, "--°")
            compare(child(view, "weatherIcon").name, "cloud.sun.fill")
        }

        function test_cropOpensTheAssistantWithoutDiagnosis() {
            const root = createTemporaryObject(contentComponent, stage)
            waitForRendering(root)
            root.model.showLanguage = false
            mouseClick(child(root, "navProfile"))
            tryCompare(root, "clock", 1)
            const profile = root.currentScreen
            compare(profile.objectName, "profileView")
            const malanga = child(profile, "crop_Malanga")
            reveal(profile, malanga)
            mouseClick(malanga)
            verify(root.model.showAssistant)
            const sheet = child(root, "assistantSheet")
            tryVerify(() => sheet.contentItem !== null)
            verify(sheet.contentItem.model.diagnosis === undefined)
            compare(root.model.tab, 3)
        }
    }
}

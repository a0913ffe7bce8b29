import QtQuick
import QtTest
import Brotela

// The navigation stack's bar: toolbar items, back title, hidden bar, search field, the large
// title collapsing on scroll, and the appeared/disappeared its pages hear.
Item {
    id: stage
    width: 390
    height: 844

    property var log: []

    Component {
        id: stackComponent
        NavigationStack {
            width: 390
            height: 700
            initialItem: rootPage
        }
    }

    Component {
        id: rootPage
        Item {
            property string title: "Mi finca"
            property string searchPrompt: "Buscar cultivo o enfermedad"
            property string searchText: ""
            property int cancels: 0
            property int trashes: 0
            property Flickable scrollView: list
            property Component toolbarLeading: Component {
                ToolbarButton { objectName: "cancel"; text: "Cerrar"; onClicked: stage.currentRoot.cancels++ }
            }
            property Component toolbarTrailing: Component {
                ToolbarButton { objectName: "trash"; symbol: "trash"; accessibleName: "Borrar"; onClicked: stage.currentRoot.trashes++ }
            }
            signal appeared()
            signal disappeared()
            onAppeared: stage.log = stage.log.concat(["root appeared"])
            onDisappeared: stage.log = stage.log.concat(["root disappeared"])
            Component.onCompleted: stage.currentRoot = this

            Flickable {
                id: list
                anchors.fill: parent
                contentHeight: 3000
            }
        }
    }
    property Item currentRoot

    Component {
        id: detailPage
        Item {
            property string title: "Resultado"
            signal appeared()
            signal disappeared()
            onAppeared: stage.log = stage.log.concat(["detail appeared"])
            onDisappeared: stage.log = stage.log.concat(["detail disappeared"])
        }
    }
    Component { id: untitledPage; Item {} }
    Component { id: barlessPage; Item { property bool navigationBarHidden: true } }

    TestCase {
        name: "Navigation"
        when: windowShown

        function init() { stage.log = [] }

        function makeStack() {
            const stack = createTemporaryObject(stackComponent, stage)
            waitForRendering(stack)
            return stack
        }

        function test_toolbarSides() {
            const stack = makeStack()
            const cancel = findChild(stack, "cancel")
            const trash = findChild(stack, "trash")
            verify(cancel && trash)
            verify(cancel.mapToItem(stack, 0, 0).x < stack.width / 3)
            verify(trash.mapToItem(stack, 0, 0).x > 2 * stack.width / 3)
            mouseClick(cancel)
            mouseClick(trash)
            compare(stack.currentItem.cancels, 1)
            compare(stack.currentItem.trashes, 1)
        }

        function test_backTitledWithThePreviousPage_data() {
            return [
                { tag: "titled", page: detailPage, over: rootPage, back: "Mi finca" },
                { tag: "untitled previous", page: untitledPage, over: untitledPage, back: "Atrás" },
            ]
        }

        function test_backTitledWithThePreviousPage(data) {
            const stack = makeStack()
            if (data.over !== rootPage)
                stack.push(data.over)
            stack.push(data.page)
            tryCompare(findChild(stack, "backTitle"), "text", data.back)
            verify(findChild(stack, "navigationBack").visible)
            // The root's toolbar leaves with it.
            tryVerify(() => findChild(stack, "cancel") === null)
        }

        function test_hiddenBar() {
            const stack = makeStack()
            const page = stack.push(barlessPage)
            tryCompare(stack, "depth", 2)
            verify(!findChild(stack, "navigationBar").visible)
            tryVerify(() => page.mapToItem(stack, 0, 0).y === 0)
        }

        function test_searchFieldWritesThePage() {
            const stack = makeStack()
            const input = findChild(stack, "searchInput")
            verify(input.parent.visible)
            mouseClick(input)
            keyClick(Qt.Key_C)
            keyClick(Qt.Key_A)
            compare(stack.currentItem.searchText, "ca")
            mouseClick(findChild(stack, "searchClear"))
            compare(stack.currentItem.searchText, "")
        }

        function test_largeTitleCollapsesOnScroll() {
            const stack = makeStack()
            const page = stack.currentItem
            const inline = findChild(stack, "inlineTitle")
            const large = findChild(stack, "largeTitle")
            compare(stack.collapse, 0)
            tryCompare(inline, "visible", false)
            const restY = large.mapToItem(stack, 0, 0).y
            // Title and search field ride on the list: the list leaves them room at its top.
            compare(page.scrollView.topMargin, stack.headerHeight)

            page.scrollView.contentY += 30
            tryVerify(() => Math.abs(large.mapToItem(stack, 0, 0).y - (restY - 30)) < 0.5)
            verify(stack.collapse > 0 && stack.collapse < 1)

            page.scrollView.contentY += 200
            compare(stack.collapse, 1)
            verify(inline.visible)
            compare(inline.opacity, 1)
            compare(inline.text, "Mi finca")
        }

        function test_pagesHearAppearedAndDisappeared() {
            const stack = makeStack()
            // Nothing until the stack itself is on screen.
            compare(stage.log, [])
            stack.appeared()
            compare(stage.log, ["root appeared"])
            stack.push(detailPage)
            tryCompare(stage, "log", ["root appeared", "root disappeared", "detail appeared"])
            stack.pop()
            tryCompare(stage, "log", ["root appeared", "root disappeared", "detail appeared",
                                      "detail disappeared", "root appeared"])
            stack.disappeared()
            compare(stage.log[stage.log.length - 1], "root disappeared")
        }
    }
}

import QtQuick
import QtQuick.Controls
import Brotela

// The history "Mi finca": the search field, then the entries it lets through as cards, each
// opening its result on this screen's own navigation stack; the empty state when none shows.
// Not a Bound file: Qt 6.4's item views cannot make the list's header and footer from one
// ("Component is not ready"), so the list's parts reach the list through ListView.view.
Item {
    id: history

    // What a row opens; the result screen, given the row's record.
    property url resultPage: Qt.resolvedUrl("../result/ResultView.qml")
    readonly property alias viewModel: vm
    readonly property alias navigation: navigation

    signal appeared()
    signal disappeared()
    // A result pushed here hears it too.
    onAppeared: navigation.appeared()
    onDisappeared: navigation.disappeared()

    HistoryViewModel {
        id: vm
        state: AppState
        services: Services
    }

    // Photos still waiting for their diagnosis come first, above the entries; a search, which
    // looks for crops and conditions they do not have yet, leaves them out.
    readonly property bool pendingShown: pendingRows.count > 0 && vm.query === ""

    PendingListModel {
        id: pendingRows
        state: AppState
        sender: PendingSender
    }

    function openResult(record) {
        navigation.push(history.resultPage, { record: record })
    }

    NavigationStack {
        id: navigation
        objectName: "historyNavigation"
        anchors.fill: parent
        background: Theme.cream

        initialItem: Item {
            id: page
            objectName: "historyPage"
            property string title: "Mi finca"
            property string searchPrompt: "Buscar cultivo o enfermedad"
            property string searchText: vm.query
            onSearchTextChanged: vm.query = searchText
            property Flickable scrollView: list
            // The waiting photos ride above the list's first row.
            property real scrollHeadHeight: list.headerItem ? list.headerItem.height : 0

            ListView {
                id: list
                objectName: "historyList"
                anchors.fill: parent
                visible: !vm.empty || history.pendingShown
                clip: true
                model: vm.rows
                spacing: 14
                topMargin: 20
                bottomMargin: 20
                leftMargin: 20
                rightMargin: 20
                reuseItems: true
                boundsBehavior: Flickable.DragOverBounds
                ScrollIndicator.vertical: ScrollIndicator { }

                // At rest at its head unless the farmer scrolled away: waiting photos coming and
                // going above the entries keep the head in view. The list settles its own
                // position after a header's change first, hence the later move.
                property bool atHead: true
                onMovementEnded: atHead = contentY - (originY - topMargin) < 40
                onOriginYChanged: toHead.restart()
                Timer {
                    id: toHead
                    interval: 0
                    onTriggered: {
                        if (list.atHead)
                            list.contentY = list.originY - list.topMargin
                    }
                }

                delegate: RecordRow {
                    id: recordRow
                    required property int index
                    objectName: "recordRow_" + index
                    width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                    // qmllint disable unqualified
                    onTapped: history.openResult(recordRow.record)
                    // qmllint enable unqualified
                }
                header: Column {
                    id: pendingHead
                    objectName: "historyPending"
                    width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                    spacing: 14
                    // qmllint disable unqualified
                    bottomPadding: history.pendingShown && !vm.empty ? 14 : 0
                    // qmllint enable unqualified
                    Repeater {
                        // qmllint disable unqualified
                        model: history.pendingShown ? pendingRows : 0
                        // qmllint enable unqualified
                        PendingRow {
                            id: pendingRow
                            width: parent.width
                            onSendNow: PendingSender.sendNow(pendingRow.pendingId)
                            onDiscard: PendingSender.discard(pendingRow.pendingId)
                        }
                    }
                }
                // After the last card: the rows' own 14 points, then the 100-point spacer.
                footer: Item {
                    width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                    height: 114
                }
            }

            Column {
                id: emptyState
                objectName: "historyEmpty"
                visible: vm.empty && !history.pendingShown
                anchors { verticalCenter: parent.verticalCenter; left: parent.left; right: parent.right; margins: 30 }
                spacing: 14

                FloatingLeaf {
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Mi finca"
                    font: TextStyle.font("largeTitle", Font.Bold, true)
                    color: Theme.forest
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    Accessible.ignored: !visible
                }
                Text {
                    objectName: "historyInvitation"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Escanea tu primera planta y su diagnóstico vivirá aquí."
                    font: TextStyle.font("body")
                    color: Theme.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Accessible.ignored: !visible
                }
            }
        }
    }
}

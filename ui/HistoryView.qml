import QtQuick
import QtQuick.Controls
import Brotela

// The history "Mi finca": the search field, then the entries it lets through as cards, each
// opening its result on this screen's own navigation stack; the empty state when none shows.
Item {
    id: history

    // What a row opens; the result screen, given the row's record.
    property var resultPage: Qt.resolvedUrl("ResultView.qml")
    readonly property alias viewModel: vm
    readonly property alias navigation: navigation

    signal appeared()
    signal disappeared()

    HistoryViewModel {
        id: vm
        state: AppState
        services: Services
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

            TextField {
                id: search
                objectName: "historySearch"
                anchors { top: parent.top; left: parent.left; right: parent.right; leftMargin: 16; rightMargin: 16 }
                height: 36
                leftPadding: 34
                rightPadding: 10
                placeholderText: "Buscar cultivo o enfermedad"
                placeholderTextColor: Theme.secondaryText
                font: TextStyle.font("body")
                color: "black"
                text: vm.query
                onTextEdited: vm.query = text
                inputMethodHints: Qt.ImhNoPredictiveText
                Accessible.role: Accessible.EditableText
                Accessible.name: "Buscar cultivo o enfermedad"
                background: Rectangle {
                    radius: 10
                    color: Qt.rgba(0.46, 0.46, 0.5, 0.12)
                    Icon {
                        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                        name: "magnifyingglass"
                        size: 18
                        color: Theme.secondaryText
                    }
                }
            }

            ListView {
                id: list
                objectName: "historyList"
                anchors { top: search.bottom; topMargin: 8; left: parent.left; right: parent.right; bottom: parent.bottom }
                visible: !vm.empty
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

                delegate: RecordRow {
                    required property int index
                    objectName: "recordRow_" + index
                    width: list.width - list.leftMargin - list.rightMargin
                    onTapped: history.openResult(record)
                }
                // After the last card: the rows' own 14 points, then the 100-point spacer.
                footer: Item {
                    width: list.width - list.leftMargin - list.rightMargin
                    height: 114
                }
            }

            Column {
                id: emptyState
                objectName: "historyEmpty"
                visible: vm.empty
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
                }
            }
        }
    }
}

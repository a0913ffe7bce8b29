pragma ComponentBehavior: Bound
import QtQuick
import Brotela

// The language chooser: one row per app language, the one in use checked. Tapping a row
// stores that language and calls done.
NavigationStack {
    id: picker

    signal done()

    property alias model: viewModel

    LanguagePickerViewModel {
        id: viewModel
        state: AppState
        onDone: picker.done()
    }

    initialItem: Item {
        property string title: "Elige tu idioma"

        ListView {
            id: list
            objectName: "languageList"
            anchors { fill: parent; leftMargin: 16; rightMargin: 16; topMargin: 8 }
            model: viewModel.languages
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            delegate: FormRow {
                id: row
                objectName: "languageRow_" + modelData.code

                required property var modelData
                required property int index
                readonly property bool current: viewModel.selectedCode === modelData.code

                width: ListView.view.width
                tappable: true
                first: index === 0
                last: index === row.ListView.view.count - 1
                separatorInset: 16 + flag.width + 14
                leftPadding: 0
                rightPadding: 0
                Accessible.name: modelData.name
                // The checkmark's language reads as the selected one.
                Accessible.selectable: true
                Accessible.selected: current
                onClicked: viewModel.choose(modelData.code)

                Item {
                    id: content
                    width: row.width
                    anchors.verticalCenter: parent.verticalCenter
                    implicitHeight: Math.max(flag.implicitHeight, texts.implicitHeight)
                    height: implicitHeight

                    Row {
                        anchors { left: parent.left; leftMargin: 16; right: parent.right; rightMargin: 16 + check.implicitWidth; verticalCenter: parent.verticalCenter }
                        spacing: 14

                        Text {
                            id: flag
                            objectName: "flag"
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.flag
                            font: TextStyle.font("largeTitle")
                        }

                        Column {
                            id: texts
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                objectName: "name"
                                text: row.modelData.name
                                font: TextStyle.font("headline")
                                color: "black"
                            }
                            Text {
                                objectName: "country"
                                text: row.modelData.country
                                font: TextStyle.font("body")
                                color: Theme.secondaryText
                            }
                        }
                    }

                    Icon {
                        id: check
                        objectName: "checkmark"
                        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                        visible: row.current
                        name: "checkmark.circle.fill"
                        size: TextStyle.size("body") * 1.3
                        color: Theme.forest
                    }
                }
            }
        }
    }
}

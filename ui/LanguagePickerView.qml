import QtQuick
import QtQuick.Controls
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

            delegate: AbstractButton {
                id: row
                objectName: "languageRow_" + modelData.code

                required property var modelData
                required property int index
                readonly property bool current: viewModel.selectedCode === modelData.code

                width: ListView.view.width
                height: Math.max(44, content.implicitHeight + 20)
                Accessible.name: modelData.name
                onClicked: viewModel.choose(modelData.code)

                background: Item {
                    // The inset group: rounded on the first and last rows only.
                    Rectangle {
                        anchors.fill: parent
                        color: "white"
                        radius: 10
                    }
                    Rectangle {
                        readonly property bool first: row.index === 0
                        readonly property bool last: row.index === list.count - 1
                        visible: !(first && last)
                        color: "white"
                        x: 0
                        width: parent.width
                        y: first ? parent.height / 2 : 0
                        height: first || last ? parent.height / 2 : parent.height
                    }
                    Rectangle {
                        visible: row.index < list.count - 1
                        anchors { left: parent.left; leftMargin: 16 + flag.width + 14; right: parent.right; bottom: parent.bottom }
                        height: 1
                        color: Theme.separator
                    }
                }

                contentItem: Item {
                    id: content
                    implicitHeight: Math.max(flag.implicitHeight, texts.implicitHeight)

                    Row {
                        anchors { left: parent.left; leftMargin: 16; right: check.left; verticalCenter: parent.verticalCenter }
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
                        width: visible ? implicitWidth : 0
                        name: "checkmark.circle.fill"
                        size: TextStyle.size("body") * 1.3
                        color: Theme.forest
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brotela

// The profile tab: a grouped settings form (identity, language, place and weather, province,
// voice, crops, help). Every change goes straight into AppState; the crop buttons open the
// assistant through the root's showAssistant.
Item {
    id: profile
    objectName: "profileView"

    // The root state: the crop buttons set its showAssistant.
    property ContentViewModel root
    property alias model: viewModel
    // Room under the last section for the floating bar that lies over the tab.
    property real bottomClearance: 110

    signal appeared()
    signal disappeared()

    ProfileViewModel {
        id: viewModel
        state: AppState
        services: Services
    }

    NavigationStack {
        anchors.fill: parent
        background: Theme.groupedBackground

        initialItem: Flickable {
            id: form
            objectName: "profileForm"
            property string title: "Perfil"
            contentWidth: width
            contentHeight: sections.implicitHeight + profile.bottomClearance
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar { }

            Column {
                id: sections
                x: 16
                width: form.width - 32
                topPadding: 8
                spacing: 0

                FormSection {
                    FormRow {
                        RowLayout {
                            width: parent.width
                            spacing: 12
                            LogoView { size: 52 }
                            Column {
                                Layout.fillWidth: true
                                Text {
                                    text: "Brotela"
                                    font: TextStyle.font("title2", Font.Bold)
                                    color: "black"
                                }
                                Text {
                                    text: viewModel.version
                                    font: TextStyle.font("body")
                                    color: Theme.secondaryText
                                }
                            }
                        }
                    }
                }

                FormSection {
                    title: "Idioma / Language"
                    FormRow {
                        PickerRow {
                            objectName: "languagePicker"
                            label: "Idioma"
                            model: viewModel.languageEntries
                            currentIndex: viewModel.languageIndex
                            onActivated: index => viewModel.languageIndex = index
                        }
                    }
                }

                FormSection {
                    title: "Ubicación y clima"
                    FormRow {
                        Text {
                            objectName: "placeRow"
                            width: parent.width
                            text: viewModel.placeLine
                            font: TextStyle.font("body")
                            color: "black"
                            wrapMode: Text.Wrap
                        }
                    }
                    FormRow {
                        Row {
                            objectName: "weatherRow"
                            spacing: 8
                            Icon {
                                objectName: "weatherIcon"
                                anchors.verticalCenter: parent.verticalCenter
                                name: AppState.weatherIcon
                                color: Theme.tint
                            }
                            Text {
                                objectName: "weatherText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: AppState.weatherText
                                font: TextStyle.font("body")
                                color: "black"
                            }
                        }
                    }
                    FormRow {
                        TextButton {
                            objectName: "useLocation"
                            text: "Usar mi ubicación real"
                            onClicked: AppState.requestLocation()
                        }
                    }
                }

                FormSection {
                    title: "Provincia"
                    FormRow {
                        PickerRow {
                            objectName: "provincePicker"
                            label: "Provincia"
                            model: viewModel.provinces
                            currentIndex: viewModel.provinceIndex
                            onActivated: index => viewModel.provinceIndex = index
                        }
                    }
                }

                FormSection {
                    title: "Lectura por voz"
                    FormRow {
                        RowLayout {
                            width: parent.width
                            Text {
                                Layout.fillWidth: true
                                text: "Leer diagnósticos"
                                font: TextStyle.font("body")
                                color: "black"
                            }
                            Switch {
                                objectName: "voiceSwitch"
                                checked: AppState.voiceEnabled
                                onToggled: AppState.voiceEnabled = checked
                                Accessible.name: "Leer diagnósticos"
                            }
                        }
                    }
                    FormRow {
                        Slider {
                            objectName: "rateSlider"
                            width: parent.width
                            from: viewModel.minimumRate
                            to: viewModel.maximumRate
                            value: viewModel.voiceRate
                            onMoved: viewModel.voiceRate = value
                            Accessible.name: "Velocidad"
                        }
                    }
                    FormRow {
                        TextButton {
                            objectName: "tryVoice"
                            text: "Probar voz"
                            onClicked: viewModel.tryVoice()
                        }
                    }
                }

                FormSection {
                    title: "Cultivos"
                    Repeater {
                        model: viewModel.crops
                        FormRow {
                            id: cropRow
                            required property string modelData
                            TextButton {
                                objectName: "crop_" + cropRow.modelData
                                symbol: "leaf.fill"
                                text: cropRow.modelData
                                onClicked: if (profile.root) profile.root.showAssistant = true
                            }
                        }
                    }
                }

                FormSection {
                    title: "Ayuda"
                    Repeater {
                        model: [
                            "Centra los síntomas dentro del marco, con buena luz y sin mover el teléfono.",
                            "Sin conexión puedes revisar Mi finca; el diagnóstico y la asistente necesitan internet.",
                            "Tus fotos e historial se guardan en este iPhone."
                        ]
                        FormRow {
                            id: helpRow
                            required property string modelData
                            Text {
                                width: parent.width
                                text: helpRow.modelData
                                font: TextStyle.font("body")
                                color: "black"
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
        }
    }

    // One section of the grouped form: its title in small capitals over a white rounded group.
    component FormSection: Column {
        id: section
        property string title
        default property alias rows: group.data
        width: parent ? parent.width : 0
        topPadding: title === "" ? 16 : 22
        spacing: 6

        Text {
            visible: section.title !== ""
            x: 16
            text: section.title
            font.family: TextStyle.font("footnote").family
            font.pixelSize: TextStyle.size("footnote")
            font.capitalization: Font.AllUppercase
            color: Theme.secondaryText
            Accessible.role: Accessible.Heading
        }
        Rectangle {
            width: section.width
            height: group.implicitHeight
            radius: 10
            color: "white"
            Column {
                id: group
                width: parent.width
            }
        }
    }

    // One row of a group: 16 points in from the sides, at least 44 high, a hairline above all
    // but the first.
    component FormRow: Item {
        id: formRow
        default property alias content: holder.data
        width: parent ? parent.width : 0
        implicitHeight: Math.max(44, holder.childrenRect.height + 22)
        // The group's column places its first row at the top.
        readonly property bool first: y === 0

        Rectangle {
            visible: !formRow.first
            x: 16
            width: formRow.width - 16
            height: 1
            color: Theme.separator
        }
        Item {
            id: holder
            x: 16
            width: formRow.width - 32
            height: childrenRect.height
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    // A picker in a form row: its label leading, the choice trailing.
    component PickerRow: RowLayout {
        id: picker
        property string label
        property alias model: box.model
        property alias currentIndex: box.currentIndex
        signal activated(int index)
        width: parent ? parent.width : 0
        Text {
            id: pickerLabel
            Layout.fillWidth: true
            text: picker.label
            font: TextStyle.font("body")
            color: "black"
        }
        ComboBox {
            id: box
            objectName: "pickerBox"
            Layout.maximumWidth: picker.width - pickerLabel.implicitWidth - 12
            implicitContentWidthPolicy: ComboBox.WidestText
            font: TextStyle.font("body")
            flat: true
            Accessible.name: picker.label
            onActivated: index => picker.activated(index)
        }
    }

    // A plain text button of a form row in the platform's tint, optionally with a symbol.
    component TextButton: AbstractButton {
        id: button
        property string symbol
        Accessible.role: Accessible.Button
        Accessible.name: text
        implicitHeight: label.implicitHeight
        implicitWidth: label.implicitWidth
        contentItem: Row {
            id: label
            spacing: 10
            opacity: button.down ? 0.5 : 1
            Icon {
                visible: button.symbol !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: button.symbol
                color: Theme.tint
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: TextStyle.font("body")
                color: Theme.tint
            }
        }
        background: null
    }
}

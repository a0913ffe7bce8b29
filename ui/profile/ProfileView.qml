pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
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

        initialItem: Form {
            id: form
            objectName: "profileForm"
            property string title: "Perfil"
            property Flickable scrollView: form
            bottomMargin: profile.bottomClearance
            ScrollBar.vertical: ScrollBar { }

            Section {
                FormRow {
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        LogoView { size: 52 }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                text: "Brotela"
                                font: TextStyle.font("title2", Font.Bold)
                                color: "black"
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            Text {
                                text: viewModel.version
                                font: TextStyle.font("body")
                                color: Theme.secondaryText
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                    }
                }
            }

            Section {
                header: "Idioma / Language"
                PickerRow {
                    objectName: "languagePicker"
                    label: "Idioma"
                    entries: viewModel.languageEntries
                    currentValue: AppState.language
                    onActivated: value => AppState.language = value
                }
            }

            Section {
                header: "Ubicación y clima"
                FormRow {
                    Text {
                        objectName: "placeRow"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        text: viewModel.placeLine
                        font: TextStyle.font("body")
                        color: "black"
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                FormRow {
                    Row {
                        objectName: "weatherRow"
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        Icon {
                            objectName: "weatherIcon"
                            anchors.verticalCenter: parent.verticalCenter
                            name: AppState.weatherIcon
                            color: Theme.blue
                        }
                        Text {
                            objectName: "weatherText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: AppState.weatherText
                            font: TextStyle.font("body")
                            color: "black"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: "Tiempo " + text
                        }
                    }
                }
                ButtonRow {
                    objectName: "useLocation"
                    text: "Usar mi ubicación real"
                    onClicked: AppState.requestLocation()
                }
            }

            Section {
                header: "Provincia"
                PickerRow {
                    objectName: "provincePicker"
                    label: "Provincia"
                    entries: viewModel.provinceEntries
                    currentValue: AppState.province
                    onActivated: value => AppState.province = value
                }
            }

            Section {
                header: "Lectura por voz"
                SwitchRow {
                    objectName: "voiceSwitch"
                    text: "Leer diagnósticos"
                    checked: AppState.voiceEnabled
                    onSwitched: on => AppState.voiceEnabled = on
                }
                SliderRow {
                    objectName: "rateRow"
                    label: "Velocidad"
                    from: viewModel.minimumRate
                    to: viewModel.maximumRate
                    value: viewModel.voiceRate
                    onMoved: value => viewModel.voiceRate = value
                }
                ButtonRow {
                    objectName: "tryVoice"
                    text: "Probar voz"
                    onClicked: viewModel.tryVoice()
                }
            }

            Section {
                header: "Cultivos"
                CropRow { crop: viewModel.crops[0] }
                CropRow { crop: viewModel.crops[1] }
                CropRow { crop: viewModel.crops[2] }
                CropRow { crop: viewModel.crops[3] }
                CropRow { crop: viewModel.crops[4] }
                CropRow { crop: viewModel.crops[5] }
            }

            Section {
                header: "Mi finca"
                ButtonRow {
                    objectName: "exportHistory"
                    symbol: "square.and.arrow.up"
                    text: "Exportar historial"
                    enabled: !viewModel.exporting
                    onClicked: viewModel.exportHistory()
                }
                FormRow {
                    visible: viewModel.exportStatus !== ""
                    Text {
                        objectName: "exportStatus"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        text: viewModel.exportStatus
                        font: TextStyle.font("footnote")
                        color: Theme.secondaryText
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        Accessible.ignored: !visible
                    }
                }
            }

            Section {
                header: "Ayuda"
                HelpRow { text: "Centra los síntomas dentro del marco, con buena luz y sin mover el teléfono." }
                HelpRow { text: "Sin conexión puedes revisar Mi finca; el diagnóstico y la asistente necesitan internet." }
                HelpRow { text: "Tus fotos e historial se guardan en este iPhone." }
            }
        }
    }

    // A crop the assistant knows about: opens the assistant without a diagnosis (the crop is
    // not passed on).
    component CropRow: ButtonRow {
        property string crop
        objectName: "crop_" + crop
        symbol: "leaf.fill"
        text: crop
        onClicked: if (profile.root) profile.root.showAssistant = true
    }

    component HelpRow: FormRow {
        id: help
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            text: help.text
            font: TextStyle.font("body")
            color: "black"
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}

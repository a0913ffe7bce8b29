import QtQuick
import Brotela

// The home screen (place, weather, the two scan cards); for now its title only.
PlaceholderPage {
    // The root state: the home screen may change tab, scanMode and showAssistant.
    property ContentViewModel root
    title: "Inicio"

    backgroundSource: "qrc:/images/HeroCacao.jpg"
}

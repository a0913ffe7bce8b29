import QtQuick
import Brotela

// The profile screen (language, province, location, voice); for now its title only.
PlaceholderPage {
    // The root state: the profile may set showAssistant.
    property ContentViewModel root
    title: "Perfil"
}

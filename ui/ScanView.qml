import QtQuick
import Brotela

// The scan screen (camera, organ chips, shutter); for now its title only.
PlaceholderPage {
    // The scan mode's raw value, bound both ways to the root state.
    property string mode
    title: mode
    color: "black"
    titleColor: "white"
}

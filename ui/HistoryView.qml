import QtQuick
import Brotela

// The history "Mi finca"; for now its title only.
PlaceholderPage {
    title: "Mi finca"
}

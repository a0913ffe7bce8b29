import QtQuick
import Brotela

// The assistant chat; for now its title only. diagnosis is the one the chat is about, or
// nothing when opened from the bar.
PlaceholderPage {
    property var diagnosis: null
    title: "Asistente"
}

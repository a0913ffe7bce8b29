import QtQuick
import Brotela

// The photo picker's sheet over the whole window: up while the picker's view model is open,
// a swipe down cancels like "Cancelar". Its content is built anew at each opening.
// Not a bound file: the sheet's loader instantiates the content component in its own context,
// which Qt 6.4 refuses for a bound component.
Sheet {
    id: pickerSheet

    required property PhotoPickerViewModel picker
    property real bottomInset: SafeArea.bottom

    open: picker.open
    background: "white"
    onDismissed: picker.cancel()

    contentComponent: Component {
        PhotoPickerView {
            // A sheet builds this component in its own context, so it reaches the screen by id: Qt 6.4 refuses a bound component there.
            // qmllint disable unqualified
            picker: pickerSheet.picker
            bottomInset: pickerSheet.bottomInset
            // qmllint enable unqualified
        }
    }
}

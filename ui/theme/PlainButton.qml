import QtQuick
import QtQuick.Templates as T

// A button that draws nothing of its own and is as large as its content and padding (or its
// background) unless told otherwise, as the platform style's plain button is. Built on Qt
// Quick's templates, so that a screen made of these does not load the style.
T.AbstractButton {
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitContentHeight + topPadding + bottomPadding)
}

pragma ComponentBehavior: Bound
import QtQuick

// The home's picture under its shade. Decoded on Qt's image thread, at the size shown, where
// the decoder reads the picture at a fraction of its scale; asked for only once the screen has
// its height, since a first decode at full size would be thrown away. The app's entry also makes
// one before the window, never shown, so that the picture is decoded while the window's tree is
// built and the home's finds it in Qt's image cache.
Image {
    // The height the home has on screen, in points.
    required property real screenHeight

    source: screenHeight > 0 ? "qrc:/images/HeroCacao.jpg" : ""
    asynchronous: true
    fillMode: Image.PreserveAspectCrop
    sourceSize.height: Math.ceil(screenHeight * Screen.devicePixelRatio)
}

pragma ComponentBehavior: Bound
import QtQuick

// The home's picture, asked for ahead of the window: made before the window's tree, it has Qt's
// image thread decode the picture while that tree is built, and the home's own Image, asking for
// the same picture at the same size and crop, finds it in Qt's image cache instead of decoding
// it anew while the window waits for it. Never shown. Keep its source, crop and size as the
// home's hero has them: any difference only costs the head start, never the look.
Image {
    // The height the home will have on screen, in points.
    required property real screenHeight

    visible: false
    source: screenHeight > 0 ? "qrc:/images/HeroCacao.jpg" : ""
    asynchronous: true
    fillMode: Image.PreserveAspectCrop
    sourceSize.height: Math.ceil(screenHeight * Screen.devicePixelRatio)
}

import QtQuick
import QtMultimedia

// The live picture of a CameraModel, filling the whole item and cutting off what overflows.
VideoOutput {
    id: preview

    // The CameraModel whose session is shown.
    property QtObject camera

    fillMode: VideoOutput.PreserveAspectCrop

    Binding {
        target: preview.camera
        property: "previewSink"
        value: preview.videoSink
        when: preview.camera !== null
    }
}

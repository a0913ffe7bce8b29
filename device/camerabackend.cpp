#include "camerabackend.h"

#include "qtcamerabackend.h"
#include "stillimagecamerabackend.h"

std::unique_ptr<CameraBackend> createDesktopCameraBackend()
{
    // Off unless set: lets the whole shutter path be tried on a machine without a camera.
    const QString stillImage = qEnvironmentVariable("BROTELA_CAMERA_IMAGE");
    if (!stillImage.isEmpty())
        return std::make_unique<StillImageCameraBackend>(stillImage);
    return std::make_unique<QtCameraBackend>();
}

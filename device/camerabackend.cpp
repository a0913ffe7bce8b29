/*
 * Chooses the camera implementation: a non-empty picture name selects the still image, and no
 * camera is probed here.
 */
#include "camerabackend.h"

#include "qtcamerabackend.h"
#include "stillimagecamerabackend.h"

std::unique_ptr<CameraBackend> createDesktopCameraBackend(const QString &stillImage)
{
    if (!stillImage.isEmpty())
        return std::make_unique<StillImageCameraBackend>(stillImage);
    return std::make_unique<QtCameraBackend>();
}

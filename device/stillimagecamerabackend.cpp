#include "stillimagecamerabackend.h"

#include "photo.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QVideoFrameFormat>

#include <cstring>

namespace {

const QByteArray stillCameraId = QByteArrayLiteral("still-image");

// The picture as a video frame, for the preview's sink.
QVideoFrame frameOf(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_RGBA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const int rowBytes = std::min<int>(image.bytesPerLine(), frame.bytesPerLine(0));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), rowBytes);
    frame.unmap();
    return frame;
}

} // namespace

StillImageCameraBackend::StillImageCameraBackend(QString imagePath, QObject *parent)
    : CameraBackend(parent)
    , m_imagePath(std::move(imagePath))
    , m_frameTimer(this)
{
    // A live camera sends frames all the time; repeating the picture lets a preview that
    // appears later show it too.
    m_frameTimer.setInterval(250);
    connect(&m_frameTimer, &QTimer::timeout, this, &StillImageCameraBackend::showFrame);
}

std::optional<CameraDevice> StillImageCameraBackend::backWideAngleCamera()
{
    if (!QFileInfo(m_imagePath).isFile())
        return std::nullopt;
    return CameraDevice{stillCameraId, QFileInfo(m_imagePath).fileName()};
}

std::optional<CameraDevice> StillImageCameraBackend::defaultCamera()
{
    return backWideAngleCamera();
}

bool StillImageCameraBackend::makeInput(const CameraDevice &camera)
{
    if (camera.id != stillCameraId)
        return false;
    QFile file(m_imagePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Shown as the farmer would see it from the camera: upright.
    const Photo picture = Photo::fromEncoded(file.readAll());
    if (picture.isNull())
        return false;
    m_frame = frameOf(picture.image());
    if (!m_frame.isValid())
        return false;
    // Every capture hands over the bitmap decoded here, as a camera hands over what it captured.
    m_picture = picture.image();
    m_inputReady = true;
    return true;
}

bool StillImageCameraBackend::canAddInput() const
{
    return m_inputReady && !m_hasInput;
}

bool StillImageCameraBackend::canAddOutput() const
{
    return !m_hasOutput;
}

void StillImageCameraBackend::addInput()
{
    m_hasInput = true;
}

void StillImageCameraBackend::addOutput()
{
    m_hasOutput = true;
}

bool StillImageCameraBackend::startRunning()
{
    if (!m_hasInput || !m_hasOutput)
        return false;
    m_running = true;
    showFrame();
    m_frameTimer.start();
    return true;
}

void StillImageCameraBackend::stopRunning()
{
    m_running = false;
    m_frameTimer.stop();
}

void StillImageCameraBackend::capturePhoto(bool)
{
    // Answered later, as a camera does; a stopped session has nothing to deliver.
    const CapturedPhoto photo = m_running ? CapturedPhoto(m_picture) : CapturedPhoto();
    QTimer::singleShot(0, this, [this, photo] { emit photoTaken(photo); });
}

void StillImageCameraBackend::showFrame()
{
    emit videoFrameChanged(m_frame);
}

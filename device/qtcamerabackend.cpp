#include "qtcamerabackend.h"

#include <QImage>
#include <QMediaDevices>
#include <QTimer>

namespace {

CameraDevice deviceOf(const QCameraDevice &camera)
{
    return CameraDevice{camera.id(), camera.description()};
}

} // namespace

QtCameraBackend::QtCameraBackend(QObject *parent)
    : CameraBackend(parent)
    , m_captures(captureDeadline, this)
{
    connect(&m_captures, &CaptureQueue::photoTaken, this, &CameraBackend::photoTaken);
}

QtCameraBackend::~QtCameraBackend()
{
    if (m_camera)
        m_camera->stop();
}

std::optional<CameraDevice> QtCameraBackend::backWideAngleCamera()
{
    // Qt does not tell lens types apart; a camera on the back is taken as the wide-angle one.
    for (const QCameraDevice &camera : QMediaDevices::videoInputs()) {
        if (camera.position() == QCameraDevice::BackFace)
            return deviceOf(camera);
    }
    return std::nullopt;
}

std::optional<CameraDevice> QtCameraBackend::defaultCamera()
{
    const QCameraDevice camera = QMediaDevices::defaultVideoInput();
    if (camera.isNull())
        return std::nullopt;
    return deviceOf(camera);
}

void QtCameraBackend::ensureSession()
{
    if (m_session)
        return;
    m_session = new QMediaCaptureSession(this);
    m_imageCapture = new QImageCapture(this);
    m_videoSink = new QVideoSink(this);
    m_session->setVideoSink(m_videoSink);
    connect(m_videoSink, &QVideoSink::videoFrameChanged, this, &CameraBackend::videoFrameChanged, Qt::DirectConnection);

    // The captured bitmap goes on as it is: the photo road crops and scales it straight away.
    connect(m_imageCapture, &QImageCapture::imageCaptured, this,
            [this](int id, const QImage &image) { m_captures.answer(id, CapturedPhoto(image)); });
    connect(m_imageCapture, &QImageCapture::errorOccurred, this,
            [this](int id, QImageCapture::Error, const QString &) { m_captures.answer(id, CapturedPhoto()); });
}

void QtCameraBackend::beginConfiguration()
{
    ensureSession();
    m_imageCapture->setQuality(QImageCapture::VeryHighQuality);
}

bool QtCameraBackend::makeInput(const CameraDevice &camera)
{
    for (const QCameraDevice &device : QMediaDevices::videoInputs()) {
        if (device.id() != camera.id)
            continue;
        delete m_input;
        m_input = new QCamera(device, this);
        if (m_input->error() == QCamera::NoError)
            return true;
        delete m_input;
        m_input = nullptr;
        return false;
    }
    return false;
}

bool QtCameraBackend::canAddInput() const
{
    return m_input && !m_camera;
}

bool QtCameraBackend::canAddOutput() const
{
    return m_session && !m_session->imageCapture();
}

void QtCameraBackend::addInput()
{
    m_camera = std::exchange(m_input, nullptr);
    m_session->setCamera(m_camera);
    // The device opens and fails on its own schedule, well after the calls that set it going.
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error) {
        if (error != QCamera::NoError)
            onCameraFailed();
    });
    connect(m_camera, &QCamera::activeChanged, this, [this](bool active) {
        if (!active)
            onCameraFailed();
    });
}

void QtCameraBackend::onCameraFailed()
{
    if (!std::exchange(m_started, false))
        return;
    if (m_camera)
        m_camera->stop();
    emit failed();
}

void QtCameraBackend::addOutput()
{
    m_session->setImageCapture(m_imageCapture);
}

bool QtCameraBackend::isRunning() const
{
    return m_camera && m_camera->isActive();
}

bool QtCameraBackend::startRunning()
{
    if (!m_camera)
        return false;
    // The device opens (or fails to) later, on its own schedule: errorOccurred and activeChanged
    // report it then. Waiting here would run the queue's other work inside this call, so a
    // device that stays closed past the deadline counts as failed instead.
    m_camera->start();
    if (m_camera->error() != QCamera::NoError) {
        m_camera->stop();
        return false;
    }
    m_started = true;
    // Only this start's deadline counts: a stop and a new start since then have their own.
    QTimer::singleShot(startDeadline, this, [this, start = ++m_starts] {
        if (start == m_starts && m_camera && !m_camera->isActive())
            onCameraFailed();
    });
    return true;
}

void QtCameraBackend::stopRunning()
{
    m_started = false;
    if (m_camera)
        m_camera->stop();
}

bool QtCameraBackend::hasTorch() const
{
    return m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn);
}

bool QtCameraBackend::isFocusPointSupported() const
{
    return m_camera && m_camera->supportedFeatures().testFlag(QCamera::Feature::CustomFocusPoint)
        && m_camera->isFocusModeSupported(QCamera::FocusModeAuto);
}

bool QtCameraBackend::isExposurePointSupported() const
{
    // Qt Multimedia meters the whole picture; it has no exposure point to set.
    return false;
}

void QtCameraBackend::setTorch(bool on)
{
    if (m_camera)
        m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
}

void QtCameraBackend::focusOnce(QPointF point)
{
    if (!m_camera)
        return;
    m_camera->setCustomFocusPoint(point);
    m_camera->setFocusMode(QCamera::FocusModeAuto);
}

void QtCameraBackend::exposeOnce(QPointF)
{
}

void QtCameraBackend::capturePhoto(bool flash)
{
    int id = -1;
    if (isRunning() && m_imageCapture && m_imageCapture->isReadyForCapture()) {
        const QCamera::FlashMode mode = flash ? QCamera::FlashOn : QCamera::FlashOff;
        if (m_camera->isFlashModeSupported(mode))
            m_camera->setFlashMode(mode);
        id = m_imageCapture->capture();
    }
    // A refused request still waits its turn behind the photos already being taken: the model
    // hands each answer to whichever completion is waiting when it arrives.
    m_captures.add(id);
}

#pragma once

#include "camerabackend.h"
#include "capturequeue.h"

#include <QCamera>
#include <QCameraDevice>
#include <QList>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QVideoSink>

#include <memory>

// The machine's real cameras through Qt Multimedia. Its Qt objects are made on first use, on
// the thread the backend lives on, so that they belong to the camera queue.
class QtCameraBackend : public CameraBackend
{
    Q_OBJECT
public:
    // How long a start may take to open the device, and a capture to deliver its photo.
    static constexpr std::chrono::milliseconds startDeadline{5000};
    static constexpr std::chrono::milliseconds captureDeadline{10000};

    explicit QtCameraBackend(QObject *parent = nullptr);
    ~QtCameraBackend() override;

    [[nodiscard]] std::optional<CameraDevice> backWideAngleCamera() override;
    [[nodiscard]] std::optional<CameraDevice> defaultCamera() override;
    void beginConfiguration() override;
    void commitConfiguration() override {}
    bool makeInput(const CameraDevice &camera) override;
    [[nodiscard]] bool canAddInput() const override;
    [[nodiscard]] bool canAddOutput() const override;
    void addInput() override;
    void addOutput() override;
    [[nodiscard]] bool isRunning() const override;
    bool startRunning() override;
    void stopRunning() override;
    [[nodiscard]] bool hasTorch() const override;
    [[nodiscard]] bool isFocusPointSupported() const override;
    [[nodiscard]] bool isExposurePointSupported() const override;
    void setTorch(bool on) override;
    void focusOnce(QPointF point) override;
    void exposeOnce(QPointF point) override;
    void capturePhoto(bool flash) override;

private:
    void ensureSession();
    void onCameraFailed();

    QMediaCaptureSession *m_session = nullptr;
    QImageCapture *m_imageCapture = nullptr;
    QVideoSink *m_videoSink = nullptr;
    QCamera *m_input = nullptr; // prepared by makeInput, not yet in the session
    QCamera *m_camera = nullptr; // the session's camera
    CaptureQueue m_captures;
    // Started by us and not yet stopped by us: a camera going inactive now has failed.
    bool m_started = false;
    int m_starts = 0;
};

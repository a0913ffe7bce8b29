#pragma once

#include "camerabackend.h"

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
    using CameraBackend::CameraBackend;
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
    // One capture request, answered in the order the requests came.
    struct Request
    {
        int id = -1;
        bool answered = false;
        QByteArray encoded;
    };

    void ensureSession();
    void answer(int id, const QByteArray &encoded);
    void flushAnswers();

    QMediaCaptureSession *m_session = nullptr;
    QImageCapture *m_imageCapture = nullptr;
    QVideoSink *m_videoSink = nullptr;
    QCamera *m_input = nullptr; // prepared by makeInput, not yet in the session
    QCamera *m_camera = nullptr; // the session's camera
    QList<Request> m_requests;
};

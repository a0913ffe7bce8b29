/*
 * Plays a still picture through the steps of a camera session. makeInput() decodes the file into
 * m_picture and m_frame, after which canAddInput() allows an input, and startRunning() refuses
 * until both an input and an output are added. While the session runs, a timer emits the same
 * frame again and again, and capturePhoto() answers from the event loop with the bitmap already
 * decoded.
 */
#pragma once

#include "camerabackend.h"

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <QVideoFrame>

// A stand-in camera for desktops without one: it shows a chosen picture as the live preview
// and delivers that picture's file, unchanged, as every photo.
class StillImageCameraBackend : public CameraBackend
{
    Q_OBJECT
public:
    explicit StillImageCameraBackend(QString imagePath, QObject *parent = nullptr);

    [[nodiscard]] std::optional<CameraDevice> backWideAngleCamera() override;
    [[nodiscard]] std::optional<CameraDevice> defaultCamera() override;
    void beginConfiguration() override {}
    void commitConfiguration() override {}
    bool makeInput(const CameraDevice &camera) override;
    [[nodiscard]] bool canAddInput() const override;
    [[nodiscard]] bool canAddOutput() const override;
    void addInput() override;
    void addOutput() override;
    [[nodiscard]] bool isRunning() const override { return m_running; }
    bool startRunning() override;
    void stopRunning() override;
    [[nodiscard]] bool hasTorch() const override { return false; }
    [[nodiscard]] bool isFocusPointSupported() const override { return false; }
    [[nodiscard]] bool isExposurePointSupported() const override { return false; }
    void setTorch(bool) override {}
    void focusOnce(QPointF) override {}
    void exposeOnce(QPointF) override {}
    void capturePhoto(bool flash) override;

private:
    void showFrame();

    QString m_imagePath;
    QImage m_picture;
    QVideoFrame m_frame;
    QTimer m_frameTimer;
    // Set when makeInput() has decoded the picture and not cleared again, even by stopRunning().
    bool m_inputReady = false;
    bool m_hasInput = false;
    bool m_hasOutput = false;
    bool m_running = false;
};

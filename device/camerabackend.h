#pragma once

#include "photo.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVideoFrame>

#include <memory>
#include <optional>

// One camera a backend can open.
struct CameraDevice
{
    QByteArray id;
    QString description;

    bool operator==(const CameraDevice &) const = default;
};

// A photo as the camera hands it over: the file it wrote, or the bitmap it captured, upright,
// which is never encoded only to be decoded again. Neither for a failed capture.
struct CapturedPhoto
{
    CapturedPhoto() = default;
    CapturedPhoto(QByteArray encoded)
        : encoded(std::move(encoded))
    {
    }
    CapturedPhoto(QImage upright)
        : upright(std::move(upright))
    {
    }

    // The photo the farmer took, null for a failed capture; decodes only a file.
    [[nodiscard]] Photo photo() const { return upright.isNull() ? Photo::fromEncoded(encoded) : Photo(upright); }

    QByteArray encoded;
    QImage upright;
};

// The camera hardware behind CameraModel: the cameras there are, one capture session with a
// still-photo output, the torch, the focus and exposure point, one photo at a time.
//
// CameraModel moves its backend to the camera queue and calls it only there, so an
// implementation needs no locking and may block. A backend is destroyed on that thread too.
// photoTaken and videoFrameChanged may be emitted from any thread.
class CameraBackend : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The back built-in wide-angle camera, if the machine has one.
    [[nodiscard]] virtual std::optional<CameraDevice> backWideAngleCamera() = 0;
    // The system's default camera, if there is any at all.
    [[nodiscard]] virtual std::optional<CameraDevice> defaultCamera() = 0;

    // Opens a change of the session and selects the photo preset (full still resolution).
    virtual void beginConfiguration() = 0;
    virtual void commitConfiguration() = 0;
    // Prepares an input for the camera; false when the camera cannot be opened.
    virtual bool makeInput(const CameraDevice &camera) = 0;
    // Whether the session accepts the prepared input and the photo output. A session holds at
    // most one of each, and nothing added is ever taken away again.
    [[nodiscard]] virtual bool canAddInput() const = 0;
    [[nodiscard]] virtual bool canAddOutput() const = 0;
    virtual void addInput() = 0;
    virtual void addOutput() = 0;

    [[nodiscard]] virtual bool isRunning() const = 0;
    // False when the session could not be started (no camera, busy, refused). A failure that
    // comes later, once the device has opened or while it runs, is reported by failed().
    virtual bool startRunning() = 0;
    virtual void stopRunning() = 0;

    // What the camera of the running session supports.
    [[nodiscard]] virtual bool hasTorch() const = 0;
    [[nodiscard]] virtual bool isFocusPointSupported() const = 0;
    [[nodiscard]] virtual bool isExposurePointSupported() const = 0;
    virtual void setTorch(bool on) = 0;
    // Points are fractions of the picture's width and height; each focuses or meters once there.
    virtual void focusOnce(QPointF point) = 0;
    virtual void exposeOnce(QPointF point) = 0;

    // Takes one photo. Every call is answered exactly once, later, by photoTaken: the file as the
    // camera wrote it or the bitmap it captured, or nothing when the capture failed, took too
    // long, or the session was not running (a capture on a stopped session completes without a
    // photo).
    virtual void capturePhoto(bool flash) = 0;

signals:
    void photoTaken(const CapturedPhoto &photo);
    // The session's camera stopped working after startRunning() had succeeded: taken by another
    // program, unplugged, broken.
    void failed();
    void videoFrameChanged(const QVideoFrame &frame);
};

// The backend for this desktop: the still-image one when the app entry names a picture to show
// in place of a camera (the whole shutter path on a machine without one), otherwise Qt
// Multimedia's cameras.
[[nodiscard]] std::unique_ptr<CameraBackend> createDesktopCameraBackend(const QString &stillImage = {});

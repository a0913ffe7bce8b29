#pragma once

#include "camerabackend.h"
#include "permissions.h"
#include "photo.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QVideoSink>

#include <functional>
#include <memory>
#include <optional>

class CameraQueue;

// The back camera for the scan screen: permission, the capture session run on its own serial
// queue, one still photo at a time, torch, and focus at a tapped point.
class CameraModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool authorized READ authorized NOTIFY authorizedChanged)
    Q_PROPERTY(bool torchOn READ torchOn NOTIFY torchOnChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    // Where the live picture goes; CameraPreview sets it to its VideoOutput's sink.
    Q_PROPERTY(QVideoSink *previewSink READ previewSink WRITE setPreviewSink NOTIFY previewSinkChanged)

public:
    // Receives the photo, or a null Photo when the capture failed.
    using Completion = std::function<void(Photo)>;

    static inline const QString deniedMessage = QStringLiteral("Activa la cámara en Ajustes o usa la galería.");
    static inline const QString openFailedMessage = QStringLiteral("No se pudo abrir la cámara. Usa la galería.");

    // The backend must have no parent: it moves to the camera queue.
    CameraModel(Permissions *permissions, std::unique_ptr<CameraBackend> backend, QObject *parent = nullptr);
    ~CameraModel() override;

    [[nodiscard]] bool authorized() const { return m_authorized; }
    [[nodiscard]] bool torchOn() const { return m_torchOn; }
    // Empty while there is nothing to tell; never cleared once set.
    [[nodiscard]] QString errorMessage() const { return m_errorMessage; }
    [[nodiscard]] QVideoSink *previewSink() const { return m_previewSink; }
    void setPreviewSink(QVideoSink *sink);

    Q_INVOKABLE void requestAndStart();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void toggleTorch();
    // Takes one photo; completion is called once on this thread, unless a later capture
    // replaces it first.
    void capture(Completion completion);
    // at is a point in the preview's own coordinates, in the preview's size.
    Q_INVOKABLE void focus(QPointF at, QSizeF in);

signals:
    void authorizedChanged();
    void torchOnChanged();
    void errorMessageChanged();
    void previewSinkChanged();

private:
    struct Session;
    // What the camera of a successful configuration supports, known on this thread.
    struct Device
    {
        bool hasTorch = false;
        bool focusPoint = false;
        bool exposurePoint = false;
    };

    void configure();
    void setTorch(bool on);
    void onPermissionAnswered(Permissions::Resource resource, Permissions::Status status);
    void deliverPhoto(const Photo &photo);
    void setAuthorized(bool authorized);
    void setErrorMessage(const QString &message);
    // Runs work on the camera queue with the session, unless the model is gone by then.
    void post(std::function<void(Session &)> work);

    QPointer<Permissions> m_permissions;
    std::unique_ptr<CameraQueue> m_queue;
    std::shared_ptr<Session> m_session;
    std::optional<Device> m_device;
    Completion m_completion;
    QPointer<QVideoSink> m_previewSink;
    bool m_asking = false;
    bool m_authorized = false;
    bool m_torchOn = false;
    QString m_errorMessage;
};

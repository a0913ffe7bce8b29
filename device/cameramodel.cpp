#include "cameramodel.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <utility>

// The serial queue "com.brotela.camera": one worker thread that runs posted work in order.
class CameraQueue
{
public:
    CameraQueue()
        : m_thread(new QThread)
        , m_context(new QObject)
    {
        m_thread->setObjectName(QStringLiteral("com.brotela.camera"));
        m_context->moveToThread(m_thread);
        QObject::connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        m_thread->start();
    }

    // The worker may be inside a blocking camera call: it is told to finish and cleans up after
    // itself, so that leaving the scan screen never waits for the hardware.
    ~CameraQueue() { m_thread->quit(); }

    CameraQueue(const CameraQueue &) = delete;
    CameraQueue &operator=(const CameraQueue &) = delete;

    [[nodiscard]] QThread *thread() const { return m_thread; }

    void post(std::function<void()> work)
    {
        QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
    }

private:
    QThread *m_thread;
    QObject *m_context;
};

// The queue's side of the model: the backend and what earlier configurations left in place.
// Work on the queue reaches it only through a weak reference, so work still waiting when the
// model goes away finds nothing and does nothing.
struct CameraModel::Session
{
    explicit Session(CameraBackend *backend)
        : backend(backend)
    {
    }
    // The backend lives on the queue and is deleted there, whichever thread lets go last.
    ~Session() { backend->deleteLater(); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    CameraBackend *backend;
    bool configured = false;
};

namespace {

template<typename Work>
void postToMain(Work work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

} // namespace

CameraModel::CameraModel(Permissions *permissions, std::unique_ptr<CameraBackend> backend, QObject *parent)
    : QObject(parent)
    , m_permissions(permissions)
    , m_queue(std::make_unique<CameraQueue>())
{
    Q_ASSERT(backend && !backend->parent());
    CameraBackend *raw = backend.release();
    const QPointer<CameraModel> self(this);

    // Both run on the thread that emits; self is only looked at back on the GUI thread.
    connect(raw, &CameraBackend::photoTaken, raw, [self](const CapturedPhoto &captured) {
        // A full-resolution file takes a while to decode: never on the GUI thread.
        const Photo photo = captured.photo();
        postToMain([self, photo] {
            if (self)
                self->deliverPhoto(photo);
        });
    }, Qt::DirectConnection);

    // A camera that opened and then failed (busy, unplugged) is as unusable as one that never
    // opened: the farmer is sent to the gallery, and torch and focus have no device any more.
    connect(raw, &CameraBackend::failed, raw, [self] {
        postToMain([self] {
            if (!self)
                return;
            self->m_device.reset();
            self->setErrorMessage(openFailedMessage);
        });
    }, Qt::DirectConnection);
    auto framePending = std::make_shared<std::atomic_bool>(false);
    connect(raw, &CameraBackend::videoFrameChanged, raw, [self, framePending](const QVideoFrame &frame) {
        // At most one frame waits for the GUI thread: when it is busy, frames are skipped rather
        // than piling up and holding on to the camera's buffers.
        if (framePending->exchange(true))
            return;
        postToMain([self, framePending, frame] {
            framePending->store(false);
            if (self && self->m_previewSink)
                self->m_previewSink->setVideoFrame(frame);
        });
    }, Qt::DirectConnection);

    raw->moveToThread(m_queue->thread());
    m_session = std::make_shared<Session>(raw);

    if (m_permissions)
        connect(m_permissions, &Permissions::answered, this, &CameraModel::onPermissionAnswered);
}

CameraModel::~CameraModel()
{
    // Letting go of the session first queues the backend's deletion ahead of the queue's end.
    m_session.reset();
    m_queue.reset();
}

void CameraModel::setPreviewSink(QVideoSink *sink)
{
    if (m_previewSink == sink)
        return;
    m_previewSink = sink;
    emit previewSinkChanged();
}

void CameraModel::requestAndStart()
{
    using Status = Permissions::Status;
    const Status status = m_permissions ? m_permissions->status(Permissions::Resource::Camera) : Status::Restricted;
    switch (status) {
    case Status::NotDetermined:
        m_asking = true;
        m_permissions->request(Permissions::Resource::Camera);
        break;
    case Status::AuthorizedWhenInUse:
    case Status::AuthorizedAlways:
        setAuthorized(true);
        configure();
        break;
    case Status::Denied:
    case Status::Restricted:
        setAuthorized(false);
        setErrorMessage(deniedMessage);
        break;
    }
}

void CameraModel::onPermissionAnswered(Permissions::Resource resource, Permissions::Status status)
{
    if (resource != Permissions::Resource::Camera || !m_asking)
        return;
    m_asking = false;
    const bool granted = Permissions::isGranted(status);
    setAuthorized(granted);
    if (granted)
        configure();
    else
        setErrorMessage(deniedMessage);
}

void CameraModel::configure()
{
    const QPointer<CameraModel> self(this);
    post([self](Session &session) {
        CameraBackend &backend = *session.backend;
        if (backend.isRunning())
            return;

        bool running = false;
        if (session.configured) {
            // The input and output of the earlier configuration are still in place, and the
            // session would refuse the same camera twice: it only has to run again.
            running = backend.startRunning();
        } else {
            backend.beginConfiguration();
            std::optional<CameraDevice> camera = backend.backWideAngleCamera();
            if (!camera)
                camera = backend.defaultCamera();
            if (camera && backend.makeInput(*camera) && backend.canAddInput() && backend.canAddOutput()) {
                backend.addInput();
                backend.addOutput();
                session.configured = true;
                backend.commitConfiguration();
                running = backend.startRunning();
            } else {
                backend.commitConfiguration();
            }
        }

        std::optional<Device> device;
        if (running)
            device = Device{backend.hasTorch(), backend.isFocusPointSupported(), backend.isExposurePointSupported()};
        postToMain([self, device] {
            if (!self)
                return;
            if (device)
                self->m_device = device;
            else
                self->setErrorMessage(openFailedMessage);
        });
    });
}

void CameraModel::stop()
{
    post([](Session &session) {
        if (session.backend->isRunning())
            session.backend->stopRunning();
    });
    setTorch(false);
}

void CameraModel::toggleTorch()
{
    setTorch(!m_torchOn);
}

void CameraModel::setTorch(bool on)
{
    if (!m_device || !m_device->hasTorch)
        return;
    post([on](Session &session) { session.backend->setTorch(on); });
    if (m_torchOn == on)
        return;
    m_torchOn = on;
    emit torchOnChanged();
}

void CameraModel::capture(Completion completion)
{
    m_completion = std::move(completion);
    const bool flash = m_torchOn;
    post([flash](Session &session) { session.backend->capturePhoto(flash); });
}

void CameraModel::deliverPhoto(const Photo &photo)
{
    // Taken out first: the completion may well start the next capture.
    if (const Completion completion = std::exchange(m_completion, nullptr))
        completion(photo);
}

void CameraModel::focus(QPointF at, QSizeF in)
{
    if (!m_device || !m_device->focusPoint)
        return;
    // A fraction of the preview's size, as tapped: not turned into the sensor's orientation.
    const QPointF point(at.x() / std::max(in.width(), 1.0), at.y() / std::max(in.height(), 1.0));
    const bool exposure = m_device->exposurePoint;
    post([point, exposure](Session &session) {
        session.backend->focusOnce(point);
        if (exposure)
            session.backend->exposeOnce(point);
    });
}

void CameraModel::setAuthorized(bool authorized)
{
    if (m_authorized == authorized)
        return;
    m_authorized = authorized;
    emit authorizedChanged();
}

void CameraModel::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void CameraModel::post(std::function<void(Session &)> work)
{
    m_queue->post([weak = std::weak_ptr<Session>(m_session), work = std::move(work)] {
        if (const std::shared_ptr<Session> session = weak.lock())
            work(*session);
    });
}

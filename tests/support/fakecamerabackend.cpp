/*
 * Plays a camera session from a fixed config and writes what happens into a log shared with the
 * test. Calls that change or query the session are recorded first, then answered from the config
 * and from the counts kept in the log's state. A session comes up in order: makeInput, addInput
 * and addOutput, then startRunning, which succeeds only with one input and one output. Photos and
 * late failures arrive as signals from the event loop of the backend's thread. The log has its own
 * mutex, so the test can read it from another thread.
 */
#include "fakecamerabackend.h"

#include <QThread>
#include <QTimer>

void FakeCameraLog::record(const QString &call)
{
    QMutexLocker lock(&m_mutex);
    m_calls.append(call);
    // Threads are known by object name, so the test must name those it wants to tell apart;
    // unnamed ones share one empty entry.
    m_threads.insert(QThread::currentThread()->objectName());
}

QStringList FakeCameraLog::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

int FakeCameraLog::count(const QString &call) const
{
    QMutexLocker lock(&m_mutex);
    return int(m_calls.count(call));
}

QSet<QString> FakeCameraLog::threads() const
{
    QMutexLocker lock(&m_mutex);
    return m_threads;
}

FakeCameraLog::State FakeCameraLog::state() const
{
    QMutexLocker lock(&m_mutex);
    // Hands out a copy made under the lock, so later updates do not show in it.
    return m_state;
}

FakeCameraBackend::FakeCameraBackend(FakeCameraConfig config, std::shared_ptr<FakeCameraLog> log)
    : m_config(std::move(config))
    , m_log(std::move(log))
{
    // Each backend is its own session: a log shared by the screens of one suite must not carry
    // the last screen's camera input into the next one's.
    m_log->update([](FakeCameraLog::State &s) {
        // Recorded calls, the torch and the flashes are not reset, so they run on across backends
        // that share a log.
        s.inputs = 0;
        s.outputs = 0;
        s.running = false;
        s.destroyed = false;
        s.focus.reset();
        s.exposure.reset();
    });
}

FakeCameraBackend::~FakeCameraBackend()
{
    m_log->update([](FakeCameraLog::State &s) {
        s.running = false;
        s.destroyed = true;
    });
}

std::optional<CameraDevice> FakeCameraBackend::backWideAngleCamera()
{
    m_log->record(QStringLiteral("backWideAngleCamera"));
    if (!m_config.backCamera)
        return std::nullopt;
    return CameraDevice{backId, QStringLiteral("Back")};
}

std::optional<CameraDevice> FakeCameraBackend::defaultCamera()
{
    m_log->record(QStringLiteral("defaultCamera"));
    if (!m_config.defaultCamera)
        return std::nullopt;
    return CameraDevice{defaultId, QStringLiteral("Default")};
}

void FakeCameraBackend::beginConfiguration()
{
    m_log->record(QStringLiteral("beginConfiguration"));
    // The call is recorded before this blocks, so a test can see that configuration has begun and
    // then release the permit. The release must come from another thread than the one waiting
    // here.
    if (m_config.gate)
        m_config.gate->acquire();
}

void FakeCameraBackend::commitConfiguration()
{
    m_log->record(QStringLiteral("commitConfiguration"));
}

bool FakeCameraBackend::makeInput(const CameraDevice &camera)
{
    m_log->record(QStringLiteral("makeInput"));
    if (!m_config.inputMakeable)
        return false;
    // Only remembers the camera; the input counts from addInput() on. A refused makeInput leaves
    // an earlier camera in place.
    m_input = camera;
    return true;
}

bool FakeCameraBackend::canAddInput() const
{
    m_log->record(QStringLiteral("canAddInput"));
    // Like a real session: one camera input, and the same camera cannot be added twice.
    return m_config.inputAccepted && m_input && m_log->state().inputs == 0;
}

bool FakeCameraBackend::canAddOutput() const
{
    m_log->record(QStringLiteral("canAddOutput"));
    return m_config.outputAccepted && m_log->state().outputs == 0;
}

void FakeCameraBackend::addInput()
{
    m_log->record(QStringLiteral("addInput"));
    m_log->update([this](FakeCameraLog::State &s) {
        ++s.inputs;
        // Needs a camera from a successful makeInput(); canAddInput() is false without one.
        s.cameraId = m_input->id;
    });
}

void FakeCameraBackend::addOutput()
{
    m_log->record(QStringLiteral("addOutput"));
    m_log->update([](FakeCameraLog::State &s) { ++s.outputs; });
}

bool FakeCameraBackend::isRunning() const
{
    m_log->record(QStringLiteral("isRunning"));
    return m_log->state().running;
}

bool FakeCameraBackend::startRunning()
{
    m_log->record(QStringLiteral("startRunning"));
    // Read before update() rather than inside it: both lock the same non-recursive mutex, so a
    // nested call would deadlock.
    const FakeCameraLog::State s = m_log->state();
    // With an input but no output the counts are 1 and 0, so the start fails and running is set to
    // false.
    const bool canRun = s.inputs == 1 && s.outputs == 1;
    m_log->update([canRun](FakeCameraLog::State &s) { s.running = canRun; });
    if (canRun && m_config.failsLate) {
        // The timer is tied to this object, so nothing fires if the backend is destroyed within
        // the 20 ms. The state changes before the signal, so a receiver already finds the camera
        // stopped.
        QTimer::singleShot(20, this, [this] {
            m_log->update([](FakeCameraLog::State &s) { s.running = false; });
            emit failed();
        });
    }
    return canRun;
}

void FakeCameraBackend::stopRunning()
{
    m_log->record(QStringLiteral("stopRunning"));
    m_log->update([](FakeCameraLog::State &s) { s.running = false; });
}

bool FakeCameraBackend::hasTorch() const
{
    // Answered without a record, as are the two support queries below, so these questions do not
    // show up in the call list.
    return m_config.torch;
}

bool FakeCameraBackend::isFocusPointSupported() const
{
    return m_config.focusPoint;
}

bool FakeCameraBackend::isExposurePointSupported() const
{
    return m_config.exposurePoint;
}

void FakeCameraBackend::setTorch(bool on)
{
    m_log->record(QStringLiteral("setTorch"));
    m_log->update([on](FakeCameraLog::State &s) { s.torch = on; });
}

void FakeCameraBackend::focusOnce(QPointF point)
{
    m_log->record(QStringLiteral("focusOnce"));
    m_log->update([point](FakeCameraLog::State &s) { s.focus = point; });
}

void FakeCameraBackend::exposeOnce(QPointF point)
{
    m_log->record(QStringLiteral("exposeOnce"));
    m_log->update([point](FakeCameraLog::State &s) { s.exposure = point; });
}

void FakeCameraBackend::capturePhoto(bool flash)
{
    m_log->record(QStringLiteral("capturePhoto"));
    m_log->update([flash](FakeCameraLog::State &s) { s.flashes.append(flash); });
    // With photos A and B, captures 0, 1 and 2 give A, B and B. The list must hold at least one
    // entry, because last() is evaluated even when the index is in range.
    const QByteArray photo = m_config.photos.value(m_captures++, m_config.photos.last());
    // Queued so that photoTaken comes after capturePhoto() has returned.
    QTimer::singleShot(0, this, [this, photo] { emit photoTaken(photo); });
}

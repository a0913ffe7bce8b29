#include "audiocapture.h"

#include "speechrecognizer.h"

#include <QAudioSource>
#include <QMediaDevices>
#include <QMutexLocker>
#include <QThread>

// Lives on the capture thread: owns the audio source and cuts what it records into tap buffers.
class AudioCaptureWorker : public QObject
{
public:
    void setTap(qsizetype bufferBytes, AudioCapture::Tap tap)
    {
        const QMutexLocker lock(&m_tapMutex);
        m_bufferBytes = bufferBytes;
        m_tap = std::move(tap);
    }

    // Runs on the capture thread; an empty answer means recording has started.
    QString open(const QAudioDevice &device, const QAudioFormat &format)
    {
        close();
        if (device.isNull())
            return QStringLiteral("No audio input");
        m_source = new QAudioSource(device, format, this);
        m_input = m_source->start();
        if (!m_input || m_source->error() != QAudio::NoError) {
            close();
            return QStringLiteral("The audio input could not be opened");
        }
        connect(m_input, &QIODevice::readyRead, this, &AudioCaptureWorker::drain);
        return {};
    }

    void close()
    {
        if (!m_source)
            return;
        drain();
        m_source->stop();
        delete m_source;
        m_source = nullptr;
        m_input = nullptr;
        // A last short buffer is still speech; hand it on rather than drop it.
        deliver(true);
    }

private:
    void drain()
    {
        if (m_input)
            m_pending.append(m_input->readAll());
        deliver(false);
    }

    void deliver(bool flush)
    {
        const QMutexLocker lock(&m_tapMutex);
        while (m_bufferBytes > 0 && (m_pending.size() >= m_bufferBytes || (flush && !m_pending.isEmpty()))) {
            const QByteArray buffer = m_pending.left(m_bufferBytes);
            m_pending.remove(0, buffer.size());
            if (m_tap)
                m_tap(buffer);
        }
        if (flush)
            m_pending.clear();
    }

    QMutex m_tapMutex;
    AudioCapture::Tap m_tap;
    qsizetype m_bufferBytes = 0;
    QAudioSource *m_source = nullptr;
    QIODevice *m_input = nullptr;
    QByteArray m_pending;
};

QtAudioCapture::QtAudioCapture(QAudioDevice device)
    : m_device(std::move(device))
    , m_thread(new QThread)
    , m_worker(new AudioCaptureWorker)
{
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

QtAudioCapture::~QtAudioCapture()
{
    stop();
    QMetaObject::invokeMethod(m_worker, &QObject::deleteLater);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QAudioFormat QtAudioCapture::format() const
{
    return SpeechRecognitionRequest::audioFormat();
}

void QtAudioCapture::installTap(int bufferFrames, const QAudioFormat &format, Tap tap)
{
    m_worker->setTap(format.bytesForFrames(bufferFrames), std::move(tap));
}

void QtAudioCapture::removeTap()
{
    m_worker->setTap(0, {});
}

void QtAudioCapture::prepare()
{
    // QAudioSource needs no warming up: opening the input is all of it.
}

void QtAudioCapture::start()
{
    const QAudioDevice device = m_device.isNull() ? QMediaDevices::defaultAudioInput() : m_device;
    QString failure;
    QMetaObject::invokeMethod(
        m_worker, [&] { failure = m_worker->open(device, format()); }, Qt::BlockingQueuedConnection);
    m_running = failure.isEmpty();
    if (!m_running)
        throw AudioCaptureError(failure.toStdString());
}

void QtAudioCapture::stop()
{
    if (!m_running)
        return;
    // Blocking, so that no buffer reaches the tap once stop() has returned.
    QMetaObject::invokeMethod(m_worker, [this] { m_worker->close(); }, Qt::BlockingQueuedConnection);
    m_running = false;
}

bool QtAudioCapture::isRunning() const
{
    return m_running;
}

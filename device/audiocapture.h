#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>

#include <functional>
#include <stdexcept>

class QThread;
class AudioCaptureWorker;

// Raised when the input cannot be opened.
class AudioCaptureError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The microphone as a listening session uses it: controlled from the main thread, each buffer
// of recorded audio handed to the installed tap on the capture side, never to the main thread.
class AudioCapture
{
public:
    using Tap = std::function<void(const QByteArray &pcm)>;

    virtual ~AudioCapture() = default;

    // The format the input delivers.
    [[nodiscard]] virtual QAudioFormat format() const = 0;
    // Replaces any earlier tap; it receives buffers of bufferFrames frames in the given format.
    virtual void installTap(int bufferFrames, const QAudioFormat &format, Tap tap) = 0;
    virtual void removeTap() = 0;
    virtual void prepare() = 0;
    // Throws AudioCaptureError when the input cannot be opened.
    virtual void start() = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isRunning() const = 0;
};

// AudioCapture over Qt Multimedia's QAudioSource, recording on a thread of its own in the format
// the recogniser takes.
class QtAudioCapture final : public AudioCapture
{
public:
    // A null device means the system's default input, looked up at each start.
    explicit QtAudioCapture(QAudioDevice device = {});
    ~QtAudioCapture() override;

    [[nodiscard]] QAudioFormat format() const override;
    void installTap(int bufferFrames, const QAudioFormat &format, Tap tap) override;
    void removeTap() override;
    void prepare() override;
    void start() override;
    void stop() override;
    [[nodiscard]] bool isRunning() const override;

private:
    QAudioDevice m_device;
    QThread *m_thread;
    AudioCaptureWorker *m_worker;
    bool m_running = false;
};

/*
 * Stands in for permissions, speech output, speech recognition, microphone capture and the audio
 * session, so that a test can steer each one and see what it was asked. The synthesizer, capture
 * and session append to a text log, and when they are given the same log it shows the order of
 * calls across them. Recognition goes from factory to recognizer to task, and each task leaves a
 * record in a list through which the test delivers results. Logs and lists are held as plain
 * pointers, so they must outlive the fakes.
 */
#pragma once

// Doubles of the speech layer's parts and of the permission layer, for any suite that builds a
// SpeechService or a screen: each answers later, from the event loop, as the real ones do.

#include "audiocapture.h"
#include "audiosession.h"
#include "permissions.h"
#include "speechrecognizer.h"
#include "speechsynthesizer.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

// What the fakes were asked to do, in order.
using Log = QStringList;

class FakePermissions final : public Permissions
{
public:
    using Resource = Permissions::Resource;
    using Status = Permissions::Status;

    [[nodiscard]] Status status(Resource resource) const override
    {
        // A resource that was not set() counts as not yet decided.
        return m_status.value(resource, Status::NotDetermined);
    }
    void request(Resource resource) override
    {
        asked.append(resource);
        // The request is noted in asked either way; a held one waits until the test calls
        // answerHeld().
        if (holdAnswers) {
            held.append(resource);
            return;
        }
        // The status is looked up when the answer is delivered, so a set() made after the request
        // but before the event loop runs still decides it.
        QMetaObject::invokeMethod(this, [this, resource] { emit answered(resource, status(resource)); },
                                  Qt::QueuedConnection);
    }
    void set(Resource resource, Status status) { m_status[resource] = status; }
    void answerHeld()
    {
        // The list is emptied before the first signal goes out. A receiver that asks again while
        // answers are held therefore adds to a fresh list, not to the one being walked.
        for (Resource resource : std::exchange(held, {}))
            emit answered(resource, status(resource));
    }

    QList<Resource> asked;
    bool holdAnswers = false;
    QList<Resource> held;

private:
    QMap<Resource, Status> m_status;
};

class FakeSynthesizer final : public SpeechSynthesizer
{
public:
    // The voices by the language tag that finds them.
    FakeSynthesizer(QMap<QString, SpeechVoice> voices, Log *log)
        : m_voices(std::move(voices))
        , m_log(log)
    {
    }
    [[nodiscard]] std::optional<SpeechVoice> voice(const QString &languageTag) const override
    {
        // Tags must match exactly: a voice stored under "en-US" is not found by "en".
        const auto found = m_voices.constFind(languageTag);
        if (found == m_voices.cend())
            return std::nullopt;
        return *found;
    }
    void speak(const SpeechUtterance &utterance) override
    {
        m_log->append(QStringLiteral("speak ") + utterance.text);
        utterances.append(utterance);
        // No signal follows from here; the utterance lasts until the test calls finishUtterance()
        // or the code under test stops it.
        m_active = true;
    }
    void stopSpeaking() override
    {
        m_log->append(QStringLiteral("stop"));
        // Clearing the flag while testing it gives at most one cancelled signal per active
        // utterance. A stop with nothing being spoken is only logged.
        if (std::exchange(m_active, false))
            QMetaObject::invokeMethod(this, &SpeechSynthesizer::cancelled, Qt::QueuedConnection);
    }
    // Leaves the utterance active, so stopping after a pause still gives cancelled.
    void pauseSpeaking() override { m_log->append(QStringLiteral("pause")); }
    void finishUtterance()
    {
        // Cleared before the signal is delivered, so a stop in between does not add a cancelled to
        // the finished.
        m_active = false;
        QMetaObject::invokeMethod(this, &SpeechSynthesizer::finished, Qt::QueuedConnection);
    }

    QList<SpeechUtterance> utterances;

private:
    QMap<QString, SpeechVoice> m_voices;
    Log *m_log;
    bool m_active = false;
};

class FakeTask;

// What a recognition task saw; it outlives the task, which the service deletes when done.
struct TaskRecord
{
    std::shared_ptr<SpeechRecognitionRequest> request;
    bool cancelled = false;
    // Turns null when the task is deleted, so a test can check that before delivering. As it does
    // not own the task, record and task do not keep each other alive.
    QPointer<FakeTask> task;
};

class FakeTask final : public SpeechRecognitionTask
{
public:
    explicit FakeTask(std::shared_ptr<TaskRecord> record)
        : m_record(std::move(record))
    {
    }
    void cancel() override { m_record->cancelled = true; }
    void deliver(const QString &text, bool isFinal)
    {
        // The cancelled flag is tested on delivery, so a cancel() made after deliver() still
        // silences the result. If the task is deleted first, Qt drops the queued call.
        QMetaObject::invokeMethod(
            this, [this, text, isFinal] { if (!m_record->cancelled) emit result(text, isFinal); },
            Qt::QueuedConnection);
    }
    void fail()
    {
        QMetaObject::invokeMethod(
            this, [this] { if (!m_record->cancelled) emit failed(QStringLiteral("no speech")); },
            Qt::QueuedConnection);
    }

private:
    std::shared_ptr<TaskRecord> m_record;
};

using TaskRecords = QList<std::shared_ptr<TaskRecord>>;

// Recognises English only, like the real one; remembers every task it starts.
class FakeRecognizers final : public SpeechRecognizerFactory
{
public:
    class Recognizer final : public SpeechRecognizer
    {
    public:
        explicit Recognizer(TaskRecords *tasks)
            : m_tasks(tasks)
        {
        }
        std::unique_ptr<SpeechRecognitionTask> recognitionTask(std::shared_ptr<SpeechRecognitionRequest> request) override
        {
            auto record = std::make_shared<TaskRecord>();
            record->request = std::move(request);
            auto task = std::make_unique<FakeTask>(record);
            // Taken before the task is returned, since ownership then passes to the caller and the
            // record keeps only this weak pointer.
            record->task = task.get();
            m_tasks->append(record);
            return task;
        }

    private:
        TaskRecords *m_tasks;
    };

    explicit FakeRecognizers(TaskRecords *tasks)
        : m_tasks(tasks)
    {
    }
    std::unique_ptr<SpeechRecognizer> recognizer(const QString &locale) override
    {
        // Tests the start of the name, in lower case: "en" and "en-US" get a recognizer, "es-ES"
        // gets null.
        if (!locale.startsWith(QLatin1String("en")))
            return nullptr;
        // Recognizers share the factory's list, so their tasks stand in it in the order they were
        // started.
        return std::make_unique<Recognizer>(m_tasks);
    }

private:
    TaskRecords *m_tasks;
};

class FakeAudioCapture final : public AudioCapture
{
public:
    FakeAudioCapture(Log *log, bool failToStart)
        : m_log(log)
        , m_failToStart(failToStart)
    {
    }
    // The same format that recognition requests declare, so both sides agree on it.
    [[nodiscard]] QAudioFormat format() const override { return SpeechRecognitionRequest::audioFormat(); }
    void installTap(int bufferFrames, const QAudioFormat &format, Tap tap) override
    {
        m_log->append(QStringLiteral("installTap %1 %2Hz").arg(bufferFrames).arg(format.sampleRate()));
        m_tap = std::move(tap);
    }
    void removeTap() override
    {
        m_log->append(QStringLiteral("removeTap"));
        // Also releases whatever the tap's callable had captured.
        m_tap = {};
    }
    void prepare() override { m_log->append(QStringLiteral("prepare")); }
    void start() override
    {
        m_log->append(QStringLiteral("start"));
        // The attempt is already in the log when this throws, and the capture stays not running.
        if (m_failToStart)
            throw AudioCaptureError("no input");
        m_running = true;
    }
    void stop() override
    {
        m_log->append(QStringLiteral("stop"));
        // The tap stays installed; only removeTap() clears it.
        m_running = false;
    }
    [[nodiscard]] bool isRunning() const override { return m_running; }
    // Lets the test play the microphone: the bytes reach the tap directly, within this call. They
    // are dropped before start(), after stop() or when no tap is installed.
    void record(const QByteArray &pcm)
    {
        if (m_running && m_tap)
            m_tap(pcm);
    }

private:
    Log *m_log;
    bool m_failToStart;
    bool m_running = false;
    Tap m_tap;
};

class RecordingAudioSession final : public AudioSession
{
public:
    RecordingAudioSession(Log *log, bool refuse)
        : m_log(log)
        , m_refuse(refuse)
    {
    }
    void setCategory(Category, Mode, CategoryOption option) override
    {
        // The words are fixed text and the category and mode arguments are not looked at; only the
        // option's number comes from the call.
        m_log->append(QStringLiteral("category record/measurement/%1").arg(int(option)));
        if (m_refuse)
            throw std::runtime_error("refused");
    }
    void setActive(bool active, ActivationOption option) override
    {
        // The flag is written as a number, so activating with option value 0 gives "active 1/0". A
        // refused call is logged too, because the throw comes after.
        m_log->append(QStringLiteral("active %1/%2").arg(active).arg(int(option)));
        if (m_refuse)
            throw std::runtime_error("refused");
    }

private:
    Log *m_log;
    bool m_refuse;
};


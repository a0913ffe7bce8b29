#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <chrono>
#include <memory>
#include <optional>

class QThread;

// The audio of one listening session on its way from the capture thread to the recogniser:
// appended on one thread, taken on another.
class SpeechRecognitionRequest
{
public:
    // What every recogniser here takes: 16 kHz mono signed 16-bit samples.
    [[nodiscard]] static QAudioFormat audioFormat();

    [[nodiscard]] bool shouldReportPartialResults() const;
    void setShouldReportPartialResults(bool report);

    void append(const QByteArray &pcm);
    // No more audio follows; what was appended is still handed out.
    void endAudio();
    // Wakes a waiting reader for good, leaving whatever audio is still queued.
    void interrupt();
    [[nodiscard]] bool audioEnded() const;

    // Blocks until audio is queued and takes all of it; nothing once the audio has ended and been
    // taken, once interrupted, or when the deadline passes first.
    [[nodiscard]] std::optional<QByteArray> waitForAudio(QDeadlineTimer deadline = QDeadlineTimer::Forever);

private:
    mutable QMutex m_mutex;
    QWaitCondition m_queued;
    QByteArray m_audio;
    bool m_ended = false;
    bool m_interrupted = false;
    bool m_reportPartialResults = false;
};

// One recognition running over one request. Results arrive on the main thread, each holding the
// whole text recognised so far; after cancel() nothing more arrives.
class SpeechRecognitionTask : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void cancel() = 0;

signals:
    void result(const QString &formattedString, bool isFinal);
    void failed(const QString &reason);
};

// A recogniser for one locale.
class SpeechRecognizer
{
public:
    virtual ~SpeechRecognizer() = default;
    [[nodiscard]] virtual std::unique_ptr<SpeechRecognitionTask>
    recognitionTask(std::shared_ptr<SpeechRecognitionRequest> request) = 0;
};

// Finds the recogniser for a locale identifier such as "en-GB", if the system has one.
class SpeechRecognizerFactory
{
public:
    virtual ~SpeechRecognizerFactory() = default;
    [[nodiscard]] virtual std::unique_ptr<SpeechRecognizer> recognizer(const QString &locale) = 0;
};

// Where the PocketSphinx acoustic model, language model and dictionary live, and the module
// that holds PocketSphinx itself (opened on the first dictation, see sphinxdecoder.h).
struct PocketSphinxModel
{
    QString acousticModel;
    QString languageModel;
    QString dictionary;
    QString module;

    // The US-English model Debian installs, decoded by the module built with the app.
    [[nodiscard]] static PocketSphinxModel usEnglish();
};

// PocketSphinx with the US-English model for every English locale; no recogniser for the rest.
// A task that gets no audio at all within noAudioTimeout (the microphone never started) fails.
class PocketSphinxRecognizerFactory final : public SpeechRecognizerFactory
{
public:
    explicit PocketSphinxRecognizerFactory(PocketSphinxModel model = PocketSphinxModel::usEnglish(),
                                           std::chrono::milliseconds noAudioTimeout = std::chrono::seconds(5));
    [[nodiscard]] std::unique_ptr<SpeechRecognizer> recognizer(const QString &locale) override;

    // Why a task failed when the module could not be opened.
    [[nodiscard]] static QString moduleMissingReason();

private:
    PocketSphinxModel m_model;
    std::chrono::milliseconds m_noAudioTimeout;
};

// Decodes one request with PocketSphinx on a thread of its own: partial results while speech
// goes on, the final one when the speaker falls silent or the audio ends. Destroying the task
// never waits for the decoder (loading the model alone takes a good part of a second): the
// thread is told to stop and finishes on its own, reporting to nobody.
class PocketSphinxRecognitionTask final : public SpeechRecognitionTask
{
    Q_OBJECT
public:
    PocketSphinxRecognitionTask(PocketSphinxModel model, std::shared_ptr<SpeechRecognitionRequest> request,
                                std::chrono::milliseconds noAudioTimeout);
    ~PocketSphinxRecognitionTask() override;

    void cancel() override;

    // The decoding thread's way back to its task, cut when the task goes.
    class Relay;

private:
    std::shared_ptr<SpeechRecognitionRequest> m_request;
    std::shared_ptr<Relay> m_relay;
    bool m_cancelled = false;
};

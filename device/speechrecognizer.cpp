/*
 * Carries microphone audio to a decoder on its own thread and brings the recognised text back to
 * the task that asked. append() queues bytes in the request, decode() drains them through
 * waitForAudio(), and what it hears travels back through the Relay, which queues each report on
 * the task's own thread. The request and the relay are shared by pointer, so the detached decoding
 * thread can outlive the task. Decoding starts as soon as a task is constructed, so the request
 * must be set up before then.
 */
#include "speechrecognizer.h"

#include "sphinxdecoder.h"

#include <QHash>
#include <QLibrary>
#include <QLocale>
#include <QMutexLocker>
#include <QThread>

#include <thread>

QAudioFormat SpeechRecognitionRequest::audioFormat()
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

bool SpeechRecognitionRequest::shouldReportPartialResults() const
{
    const QMutexLocker lock(&m_mutex);
    return m_reportPartialResults;
}

void SpeechRecognitionRequest::setShouldReportPartialResults(bool report)
{
    const QMutexLocker lock(&m_mutex);
    m_reportPartialResults = report;
}

void SpeechRecognitionRequest::append(const QByteArray &pcm)
{
    const QMutexLocker lock(&m_mutex);
    // Both flags stay set for good, so a request serves one session and late audio cannot follow
    // its end.
    if (m_ended || m_interrupted)
        return;
    m_audio.append(pcm);
    m_queued.wakeAll();
}

void SpeechRecognitionRequest::endAudio()
{
    const QMutexLocker lock(&m_mutex);
    m_ended = true;
    m_queued.wakeAll();
}

void SpeechRecognitionRequest::interrupt()
{
    const QMutexLocker lock(&m_mutex);
    m_interrupted = true;
    m_queued.wakeAll();
}

bool SpeechRecognitionRequest::audioEnded() const
{
    const QMutexLocker lock(&m_mutex);
    return m_ended;
}

std::optional<QByteArray> SpeechRecognitionRequest::waitForAudio(QDeadlineTimer deadline)
{
    QMutexLocker lock(&m_mutex);
    // The loop absorbs wake-ups that bring no audio. The deadline is a fixed point in time, so
    // waiting again does not extend it.
    while (m_audio.isEmpty() && !m_ended && !m_interrupted) {
        if (!m_queued.wait(&m_mutex, deadline))
            return std::nullopt;
    }
    // Interruption wins over queued audio, while an ended request still hands out what is left and
    // gives nothing on the next call.
    if (m_interrupted || m_audio.isEmpty())
        return std::nullopt;
    return std::exchange(m_audio, {});
}

PocketSphinxModel PocketSphinxModel::usEnglish()
{
    const QString dir = QStringLiteral(BROTELA_POCKETSPHINX_MODELDIR "/en-us");
    return { dir + QStringLiteral("/en-us"), dir + QStringLiteral("/en-us.lm.bin"),
             dir + QStringLiteral("/cmudict-en-us.dict"), QStringLiteral(BROTELA_SPHINX_MODULE) };
}

namespace {

class PocketSphinxRecognizer final : public SpeechRecognizer
{
public:
    PocketSphinxRecognizer(PocketSphinxModel model, std::chrono::milliseconds noAudioTimeout)
        : m_model(std::move(model))
        , m_noAudioTimeout(noAudioTimeout)
    {
    }

    std::unique_ptr<SpeechRecognitionTask> recognitionTask(std::shared_ptr<SpeechRecognitionRequest> request) override
    {
        return std::make_unique<PocketSphinxRecognitionTask>(m_model, std::move(request), m_noAudioTimeout);
    }

private:
    PocketSphinxModel m_model;
    std::chrono::milliseconds m_noAudioTimeout;
};

// The module's entry, opened once per process and kept: a decoder dropped by its task may still
// be running when the next one is made. Null while the module cannot be opened (tried again at
// the next dictation).
SphinxDecoderOpen *decoderEntry(const QString &module)
{
    // Never destroyed: a dropped decoder's thread may still ask as the process ends.
    static auto *mutex = new QMutex;
    static auto *opened = new QHash<QString, SphinxDecoderOpen *>;
    // Held through the loading as well, so two tasks starting together do not both open the
    // module.
    const QMutexLocker lock(mutex);
    if (SphinxDecoderOpen *entry = opened->value(module))
        return entry;
    QLibrary library(module);
    // The library object goes at the end of this function, but the entry pointer is kept for the
    // life of the process, so the code behind it must stay loaded.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    // Resolving loads the module first if needed; a module that will not load and one without this
    // symbol both give null.
    auto *entry = reinterpret_cast<SphinxDecoderOpen *>(library.resolve(sphinxDecoderOpenName));
    if (entry)
        opened->insert(module, entry);
    return entry;
}

} // namespace

PocketSphinxRecognizerFactory::PocketSphinxRecognizerFactory(PocketSphinxModel model,
                                                             std::chrono::milliseconds noAudioTimeout)
    : m_model(std::move(model))
    , m_noAudioTimeout(noAudioTimeout)
{
}

QString PocketSphinxRecognizerFactory::moduleMissingReason()
{
    return QStringLiteral("El dictado no está disponible ahora. Puedes escribir tu pregunta.");
}

std::unique_ptr<SpeechRecognizer> PocketSphinxRecognizerFactory::recognizer(const QString &locale)
{
    // A tag Qt cannot parse becomes the C locale and is refused too: "en-GB" passes, "es-GQ" gives
    // null, which the caller must handle.
    if (QLocale(locale).language() != QLocale::English)
        return nullptr;
    return std::make_unique<PocketSphinxRecognizer>(m_model, m_noAudioTimeout);
}

// One mutex covers both cutting and posting: a post either finishes queueing before cut() returns
// or finds the pointer null.
class PocketSphinxRecognitionTask::Relay
{
public:
    explicit Relay(PocketSphinxRecognitionTask *task)
        : m_task(task)
    {
    }

    void cut()
    {
        const QMutexLocker lock(&m_mutex);
        m_task = nullptr;
    }

    void post(const QString &text, bool isFinal)
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_task)
            return;
        // Queued on the task itself: a task deleted before the call runs drops it.
        QMetaObject::invokeMethod(
            m_task,
            [task = m_task, text, isFinal] {
                // Checked on delivery, not when posting, so a result already queued when cancel()
                // is called is dropped as well. The flag has no lock, so cancel() belongs on the
                // task's thread.
                if (!task->m_cancelled)
                    emit task->result(text, isFinal);
            },
            Qt::QueuedConnection);
    }

    void postFailure(const QString &reason)
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_task)
            return;
        QMetaObject::invokeMethod(
            m_task,
            [task = m_task, reason] {
                if (!task->m_cancelled)
                    emit task->failed(reason);
            },
            Qt::QueuedConnection);
    }

private:
    QMutex m_mutex;
    PocketSphinxRecognitionTask *m_task;
};

namespace {

void decode(const PocketSphinxModel &model, SpeechRecognitionRequest &request, PocketSphinxRecognitionTask::Relay &relay,
            QDeadlineTimer firstAudio);

} // namespace

PocketSphinxRecognitionTask::PocketSphinxRecognitionTask(PocketSphinxModel model,
                                                         std::shared_ptr<SpeechRecognitionRequest> request,
                                                         std::chrono::milliseconds noAudioTimeout)
    : m_request(std::move(request))
    , m_relay(std::make_shared<Relay>(this))
{
    // Loading the model takes a noticeable moment, so it happens on the decoding thread too. The
    // thread holds the request and the relay, never the task.
    const QDeadlineTimer firstAudio(noAudioTimeout);
    std::thread([model = std::move(model), request = m_request, relay = m_relay, firstAudio] {
        decode(model, *request, *relay, firstAudio);
    }).detach();
}

PocketSphinxRecognitionTask::~PocketSphinxRecognitionTask()
{
    // Must come before the QObject base is destroyed, since the relay posts to this object by
    // plain pointer.
    m_relay->cut();
    m_request->interrupt();
}

void PocketSphinxRecognitionTask::cancel()
{
    m_cancelled = true;
    // The interrupted decoder still runs its closing steps and posts an ending, which the flag
    // above keeps from being delivered.
    m_request->interrupt();
}

namespace {

// Each way out posts one ending, either a final text or a failure; partial texts may come before
// it.
void decode(const PocketSphinxModel &model, SpeechRecognitionRequest &request, PocketSphinxRecognitionTask::Relay &relay,
            QDeadlineTimer firstAudio)
{
    SphinxDecoderOpen *open = decoderEntry(model.module);
    if (!open) {
        relay.postFailure(PocketSphinxRecognizerFactory::moduleMissingReason());
        return;
    }
    // The converted paths are temporaries, valid only until open() returns.
    const std::unique_ptr<SphinxDecoder> sphinx(open(model.acousticModel.toLocal8Bit().constData(),
                                                     model.languageModel.toLocal8Bit().constData(),
                                                     model.dictionary.toLocal8Bit().constData()));
    if (!sphinx) {
        relay.postFailure(QStringLiteral("The speech model could not be loaded"));
        return;
    }
    const auto hypothesis = [&sphinx] { return QString::fromStdString(sphinx->hypothesis()); };
    // Read once, so changing the setting later does not affect this task.
    const bool partials = request.shouldReportPartialResults();
    bool inSpeech = false;
    QString reported;

    // Decodes one step of audio; true once the speaker has fallen silent after speaking.
    const auto step = [&](const std::int16_t *samples, std::size_t count) {
        sphinx->process(samples, count);
        const bool speechNow = sphinx->inSpeech();
        // Only the change from speech to silence counts: readings of false, true, true, false end
        // the utterance at the fourth step.
        if (inSpeech && !speechNow) {
            sphinx->endUtterance();
            const QString text = hypothesis();
            if (!text.isEmpty()) {
                relay.post(text, true);
                return true;
            }
            // Only noise was heard; keep listening for real speech.
            sphinx->startUtterance();
            // A new utterance may begin with the same words, which would otherwise be held back as
            // already reported.
            reported.clear();
        }
        inSpeech = speechNow;
        if (partials && inSpeech) {
            const QString text = hypothesis();
            if (!text.isEmpty() && text != reported) {
                reported = text;
                relay.post(text, false);
            }
        }
        return false;
    };

    sphinx->startUtterance();
    QByteArray pending; // may end in half a sample until the rest arrives
    bool heardAny = false;
    // Only the wait for the first chunk is limited; after that, just the end of the audio or an
    // interruption leaves the loop.
    while (const std::optional<QByteArray> chunk
           = request.waitForAudio(heardAny ? QDeadlineTimer(QDeadlineTimer::Forever) : firstAudio)) {
        heardAny = true;
        pending.append(*chunk);
        // A backlog is decoded in small steps, so that the end of speech is seen where it falls.
        constexpr qsizetype stepBytes = 1024 * 2;
        qsizetype at = 0;
        while (pending.size() - at >= 2) {
            // Rounds down to whole 16-bit samples: 2051 pending bytes give steps of 2048 and 2,
            // leaving one byte for the next chunk to complete.
            const qsizetype bytes = std::min(pending.size() - at, stepBytes) & ~qsizetype(1);
            // Once a final text is posted, audio still pending or queued is left undecoded.
            if (step(reinterpret_cast<const std::int16_t *>(pending.constData() + at), std::size_t(bytes / 2)))
                return;
            at += bytes;
        }
        pending.remove(0, at);
    }
    // An ended request without audio passes this test and fails below as having no speech.
    if (!heardAny && !request.audioEnded()) {
        // Nothing ever came: the microphone did not start. Without this the session would wait
        // for ever instead of ending as a failed recognition.
        relay.postFailure(QStringLiteral("No audio arrived"));
        return;
    }
    // An utterance is open whenever this is reached, because the noise branch starts a new one.
    // Closing it here lets speech cut short by the end of the audio still give a final text.
    sphinx->endUtterance();
    const QString text = hypothesis();
    if (!text.isEmpty())
        relay.post(text, true);
    else
        relay.postFailure(QStringLiteral("No speech detected"));
}

} // namespace

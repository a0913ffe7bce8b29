#include "speechservice.h"

#include "permissions.h"

#include <QCoroSignal>
#include <QCoroTask>

#include <functional>

namespace {

// Asks for one permission and waits for its answer, skipping answers about other resources.
QCoro::Task<Permissions::Status> requestPermission(QPointer<Permissions> permissions,
                                                   Permissions::Resource resource)
{
    if (!permissions)
        co_return Permissions::Status::NotDetermined;
    // The answer never comes from inside request(), so listening after asking misses nothing.
    permissions->request(resource);
    for (;;) {
        const auto [answered, status] = co_await qCoro(permissions.data(), &Permissions::answered);
        if (answered == resource)
            co_return status;
    }
}

// Holds the service weakly throughout: a screen that has gone away meanwhile leaves nothing
// running and is asked nothing more.
QCoro::Task<> requestPermissionsThenBegin(QPointer<Permissions> permissions, QPointer<SpeechService> service,
                                          std::function<void()> begin)
{
    const Permissions::Status speech = co_await requestPermission(permissions, Permissions::Resource::SpeechRecognition);
    if (!Permissions::isGranted(speech) || !service)
        co_return;
    const Permissions::Status microphone = co_await requestPermission(permissions, Permissions::Resource::Microphone);
    if (!Permissions::isGranted(microphone) || !service)
        co_return;
    // Begin after the user-interface work under way, never from inside the permission answer.
    QMetaObject::invokeMethod(service.data(), std::move(begin), Qt::QueuedConnection);
}

} // namespace

SpeechService::SpeechService(Permissions *permissions, std::shared_ptr<SpeechEngine> engine, QObject *parent)
    : SpeechService(permissions, std::make_unique<QtSpeechSynthesizer>(std::move(engine)),
                    std::make_unique<PocketSphinxRecognizerFactory>(), std::make_unique<QtAudioCapture>(),
                    std::make_unique<AudioSession>(), parent)
{
}

SpeechService::SpeechService(Permissions *permissions, std::unique_ptr<SpeechSynthesizer> synthesizer,
                             std::unique_ptr<SpeechRecognizerFactory> recognizers,
                             std::unique_ptr<AudioCapture> audioEngine, std::unique_ptr<AudioSession> audioSession,
                             QObject *parent)
    : QObject(parent)
    , m_permissions(permissions)
    , m_synthesizer(std::move(synthesizer))
    , m_recognizers(std::move(recognizers))
    , m_audioEngine(std::move(audioEngine))
    , m_audioSession(std::move(audioSession))
{
    // The engine reports on its own schedule; the flag changes after the current work, not inside it.
    connect(m_synthesizer.get(), &SpeechSynthesizer::finished, this, [this] { setSpeaking(false); },
            Qt::QueuedConnection);
    connect(m_synthesizer.get(), &SpeechSynthesizer::cancelled, this, [this] { setSpeaking(false); },
            Qt::QueuedConnection);
}

SpeechService::~SpeechService()
{
    // No buffer may reach the tap, nor a result the service, while the parts are taken apart.
    if (m_audioEngine->isRunning())
        m_audioEngine->stop();
    delete m_task;
}

void SpeechService::speak(const QString &text, double rate, const QString &locale)
{
    m_synthesizer->stopSpeaking();
    setSpeaking(false);
    m_lastText = text;
    SpeechUtterance utterance;
    utterance.text = text;
    utterance.rate = float(rate);
    utterance.voice = m_synthesizer->voice(locale);
    if (!utterance.voice)
        utterance.voice = m_synthesizer->voice(locale.left(2));
    setSpeaking(true);
    m_synthesizer->speak(utterance);
}

void SpeechService::stopSpeaking()
{
    m_synthesizer->stopSpeaking();
    setSpeaking(false);
}

void SpeechService::pause()
{
    m_synthesizer->pauseSpeaking();
    setSpeaking(false);
}

void SpeechService::repeatLast(double rate, const QString &locale)
{
    if (!m_lastText.isEmpty())
        speak(m_lastText, rate, locale);
}

void SpeechService::startListening(const QString &locale)
{
    m_recognizer = m_recognizers->recognizer(locale);
    requestPermissionsThenBegin(m_permissions, this, [this] { beginRecognition(); });
}

void SpeechService::beginRecognition()
{
    stopListening();
    setTranscript(QString());

    // Recording may still work without the session, so a refusal stops nothing; the recogniser
    // ends the session if no audio comes.
    try {
        m_audioSession->setCategory(AudioSession::Category::Record, AudioSession::Mode::Measurement,
                                    AudioSession::CategoryOption::DuckOthers);
    } catch (...) {
    }
    try {
        m_audioSession->setActive(true, AudioSession::ActivationOption::NotifyOthersOnDeactivation);
    } catch (...) {
    }

    auto request = std::make_shared<SpeechRecognitionRequest>();
    request->setShouldReportPartialResults(true);
    m_request = request;

    // The tap runs on the capture side and holds only the request, never the service.
    m_audioEngine->installTap(1024, m_audioEngine->format(),
                              [request](const QByteArray &pcm) { request->append(pcm); });
    m_audioEngine->prepare();
    try {
        m_audioEngine->start();
    } catch (const AudioCaptureError &) {
        // Carry on: without audio the recogniser ends the session with an error of its own.
    }

    setListening(true);

    if (!m_recognizer)
        return;
    m_task = m_recognizer->recognitionTask(request).release();
    connect(m_task, &SpeechRecognitionTask::result, this, [this](const QString &text, bool isFinal) {
        setTranscript(text);
        if (isFinal)
            stopListening();
    });
    connect(m_task, &SpeechRecognitionTask::failed, this, [this] { stopListening(); });
}

void SpeechService::stopListening()
{
    if (m_audioEngine->isRunning()) {
        m_audioEngine->stop();
        m_audioEngine->removeTap();
    }
    if (m_request)
        m_request->endAudio();
    if (m_task) {
        m_task->cancel();
        // This may run inside the task's own signal: let it finish before it goes.
        m_task->disconnect(this);
        m_task->deleteLater();
    }
    m_request.reset();
    m_task = nullptr;
    setListening(false);
    try {
        m_audioSession->setActive(false, AudioSession::ActivationOption::NotifyOthersOnDeactivation);
    } catch (...) {
        // Nothing else uses the session here; a failed release leaves nothing to undo.
    }
}

void SpeechService::setTranscript(const QString &transcript)
{
    m_transcript = transcript;
    emit transcriptChanged();
}

void SpeechService::setListening(bool listening)
{
    m_listening = listening;
    emit listeningChanged();
}

void SpeechService::setSpeaking(bool speaking)
{
    m_speaking = speaking;
    emit speakingChanged();
}

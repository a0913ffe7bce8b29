#include "speechsynthesizer.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QTextToSpeech>
#include <QThread>
#include <QVoice>

#include <algorithm>
#include <atomic>

namespace {

// What the system's voices speak, learnt once as the engine connects: it does not change while
// the app runs, and learning it is what makes connecting slow.
struct VoiceList
{
    QList<QLocale> locales;
    // The names of the voices whose language Qt makes no locale of; it files them under C.
    QStringList unlocated;
};

// espeak-ng's Mandarin has the language code "cmn", of which Qt 6.4 makes no locale, so it is
// found by name. Of its two Mandarin voices only this one reads Chinese characters as Mandarin:
// the other turns them into pinyin with tone numbers and reads that as English.
std::optional<SpeechVoice> unlocatedVoice(QLocale::Language language, const QStringList &unlocated)
{
    const QString mandarin = QStringLiteral("Chinese (Mandarin, latin as Pinyin)");
    if (language == QLocale::Chinese && unlocated.contains(mandarin))
        return SpeechVoice { QLocale::c(), mandarin, {} };
    return std::nullopt;
}

// How long quitting waits for an engine that is still connecting before leaving it to finish
// on its own: speech-dispatcher can take seconds, and the farmer closing the app waits for none.
constexpr auto connectingGrace = std::chrono::milliseconds(300);

} // namespace

// Owns the Qt engine on the engine thread, speaks for whichever synthesizer asked last and turns
// the engine's state changes into that synthesizer's finished/cancelled. Synthesizers are known
// by number, so a report never reaches one that has gone.
class SpeechEngineHost : public QObject
{
public:
    [[nodiscard]] bool created() const { return m_created; }

    [[nodiscard]] std::optional<VoiceList> voices() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_voices;
    }

    // From any thread.
    quint64 attach(QtSpeechSynthesizer *synthesizer)
    {
        const QMutexLocker lock(&m_mutex);
        const quint64 id = ++m_lastId;
        m_synthesizers.insert(id, synthesizer);
        return id;
    }
    // From the synthesizer's thread: nothing is reported to it once this returns.
    void detach(quint64 id)
    {
        const QMutexLocker lock(&m_mutex);
        m_synthesizers.remove(id);
    }

    void create()
    {
        m_engine = new QTextToSpeech(QStringLiteral("speechd"), this);
        m_defaultLocale = m_engine->locale();
        m_lastState = m_engine->state();
        QObject::connect(m_engine, &QTextToSpeech::stateChanged, this, &SpeechEngineHost::onStateChanged);
        VoiceList voices { m_engine->availableLocales(), unlocatedVoiceNames() };
        {
            const QMutexLocker lock(&m_mutex);
            m_voices = std::move(voices);
        }
        m_created = true;
    }

    // Ends any speech, then the engine, this host and its thread.
    void shutDown()
    {
        if (m_engine && isActive())
            stopEngine();
        delete m_engine;
        m_engine = nullptr;
        // The thread deletes what is left for later as it finishes.
        deleteLater();
        QThread::currentThread()->quit();
    }

    void speak(quint64 speaker, const SpeechUtterance &utterance)
    {
        if (m_engine->state() == QTextToSpeech::Error) {
            // A broken engine says nothing, so nothing would ever end the utterance: report the
            // cancel as the engine would have.
            report(speaker, true);
            return;
        }
        // Another synthesizer's utterance still under way is cut off; it hears of it.
        if (m_speaker != speaker && isActive())
            stopEngine();
        m_speaker = speaker;
        selectVoice(resolved(utterance.voice));
        m_engine->setRate(QtSpeechSynthesizer::qtRate(utterance.rate));
        m_engine->say(utterance.text);
    }

    // Stops the engine only when the asking synthesizer's utterance is the one under way.
    void stop(quint64 speaker)
    {
        if (m_speaker == speaker && isActive())
            stopEngine();
    }

private:
    [[nodiscard]] bool isActive() const
    {
        return m_engine->state() == QTextToSpeech::Speaking || m_engine->state() == QTextToSpeech::Paused;
    }

    void stopEngine()
    {
        m_stopped = m_speaker;
        m_engine->stop(QTextToSpeech::BoundaryHint::Immediate);
    }

    // A voice asked for before the engine knew its voices, looked up now that it does: the tag,
    // then its two-letter language, else the default voice.
    [[nodiscard]] SpeechVoice resolved(const std::optional<SpeechVoice> &voice) const
    {
        const SpeechVoice fallback { m_defaultLocale, {}, {} };
        if (!voice)
            return fallback;
        if (voice->pendingTag.isEmpty())
            return *voice;
        const VoiceList known = *voices();
        const QString &tag = voice->pendingTag;
        if (auto exact = QtSpeechSynthesizer::matchVoice(tag, known.locales, known.unlocated))
            return *exact;
        return QtSpeechSynthesizer::matchVoice(tag.left(2), known.locales, known.unlocated).value_or(fallback);
    }

    [[nodiscard]] QStringList unlocatedVoiceNames()
    {
        if (!m_engine->availableLocales().contains(QLocale::c()))
            return {};
        // The engine lists only the voices of the locale it is set to.
        m_engine->setLocale(QLocale::c());
        QStringList names;
        for (const QVoice &voice : m_engine->availableVoices())
            names.append(voice.name());
        return names;
    }

    // The named voice, else the locale's first voice as setLocale() picks it: setLocale() does
    // nothing for the locale already set, which would leave a voice picked by name before.
    void selectVoice(const SpeechVoice &wanted)
    {
        m_engine->setLocale(wanted.locale);
        const QList<QVoice> voices = m_engine->availableVoices();
        const auto named = [&](const QVoice &voice) { return voice.name() == wanted.name; };
        const auto found = wanted.name.isEmpty() ? voices.cbegin() : std::find_if(voices.cbegin(), voices.cend(), named);
        if (found != voices.cend() && m_engine->voice() != *found)
            m_engine->setVoice(*found);
    }

    void onStateChanged(QTextToSpeech::State state)
    {
        const bool wasActive = m_lastState == QTextToSpeech::Speaking || m_lastState == QTextToSpeech::Paused;
        m_lastState = state;
        if (!wasActive && state == QTextToSpeech::Speaking)
            reportStarted(m_speaker);
        if (!wasActive || state == QTextToSpeech::Speaking || state == QTextToSpeech::Paused)
            return;
        // Back to ready (or broken) from an utterance: it either ran to its end or was cut off by us.
        if (const std::optional<quint64> stopped = std::exchange(m_stopped, std::nullopt))
            report(*stopped, true);
        else
            report(m_speaker, state == QTextToSpeech::Error);
    }

    void reportStarted(quint64 speaker)
    {
        const QMutexLocker lock(&m_mutex);
        if (QtSpeechSynthesizer *synthesizer = m_synthesizers.value(speaker))
            emit synthesizer->started();
    }

    void report(quint64 speaker, bool cancelled)
    {
        const QMutexLocker lock(&m_mutex);
        QtSpeechSynthesizer *synthesizer = m_synthesizers.value(speaker);
        if (!synthesizer)
            return;
        if (cancelled)
            emit synthesizer->cancelled();
        else
            emit synthesizer->finished();
    }

    mutable QMutex m_mutex;
    QHash<quint64, QtSpeechSynthesizer *> m_synthesizers;
    quint64 m_lastId = 0;
    std::optional<VoiceList> m_voices;
    std::atomic<bool> m_created = false;

    // Engine thread only.
    QTextToSpeech *m_engine = nullptr;
    QLocale m_defaultLocale;
    QTextToSpeech::State m_lastState = QTextToSpeech::Ready;
    quint64 m_speaker = 0;
    // The synthesizer whose utterance this host cut off, until the engine reports the cut.
    std::optional<quint64> m_stopped;
};

SpeechEngine::SpeechEngine()
    : m_thread(new QThread)
    , m_host(new SpeechEngineHost)
{
    m_thread->setObjectName(QStringLiteral("speech engine"));
    m_host->moveToThread(m_thread);
    m_thread->start();
}

void SpeechEngine::connect()
{
    // Everything a synthesizer sends the host later queues up behind this.
    std::call_once(m_connecting, [this] { QMetaObject::invokeMethod(m_host, [host = m_host] { host->create(); }); });
}

SpeechEngine::~SpeechEngine()
{
    // Read before the shut-down is queued: the host deletes itself on its thread as it shuts down.
    const bool created = m_host->created();
    // Speech outlives its engine in speech-dispatcher; the engine going away ends it.
    QMetaObject::invokeMethod(m_host, [host = m_host] { host->shutDown(); });
    if (m_thread->wait(created ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(connectingGrace))) {
        delete m_thread;
        return;
    }
    // Still inside speech-dispatcher: the thread ends by itself once the connection is made and
    // the queued shut-down has run; the thread object is left to the process's end.
}

bool SpeechEngine::isReady() const
{
    return m_host->created();
}

QtSpeechSynthesizer::QtSpeechSynthesizer(std::shared_ptr<SpeechEngine> engine, QObject *parent)
    : SpeechSynthesizer(parent)
    , m_engine(std::move(engine))
    , m_id(m_engine->m_host->attach(this))
{
    m_engine->connect();
}

QtSpeechSynthesizer::~QtSpeechSynthesizer()
{
    m_engine->m_host->detach(m_id);
    QMetaObject::invokeMethod(m_engine->m_host, [host = m_engine->m_host, id = m_id] { host->stop(id); });
}

std::optional<SpeechVoice> QtSpeechSynthesizer::voice(const QString &languageTag) const
{
    const std::optional<VoiceList> voices = m_engine->m_host->voices();
    if (!voices)
        return SpeechVoice { {}, {}, languageTag };
    return matchVoice(languageTag, voices->locales, voices->unlocated);
}

std::optional<SpeechVoice> QtSpeechSynthesizer::matchVoice(const QString &languageTag, const QList<QLocale> &available,
                                                           const QStringList &unlocatedVoices)
{
    const QLocale wanted(languageTag);
    if (wanted.language() == QLocale::C || wanted.language() == QLocale::AnyLanguage)
        return std::nullopt;
    // A bare language ("fr") takes any voice of that language, the language's main country first;
    // a tag with a country ("fr-GA") needs a voice for exactly that country.
    const bool bareLanguage = !languageTag.contains(QLatin1Char('-')) && !languageTag.contains(QLatin1Char('_'));
    if (bareLanguage) {
        if (available.contains(wanted))
            return SpeechVoice { wanted, {}, {} };
        const auto sameLanguage = std::find_if(available.cbegin(), available.cend(),
            [&](const QLocale &locale) { return locale.language() == wanted.language(); });
        if (sameLanguage != available.cend())
            return SpeechVoice { *sameLanguage, {}, {} };
        return unlocatedVoice(wanted.language(), unlocatedVoices);
    }
    const auto exact = std::find_if(available.cbegin(), available.cend(), [&](const QLocale &locale) {
        return locale.language() == wanted.language() && locale.territory() == wanted.territory();
    });
    if (exact != available.cend())
        return SpeechVoice { *exact, {}, {} };
    return std::nullopt;
}

double QtSpeechSynthesizer::qtRate(float rate)
{
    // The phone's rate runs from 0 to 1 with 0.5 as normal speech; Qt's runs from -1 to 1 with 0 as
    // normal. A straight line through both ends keeps 0.5 -> 0; values beyond the ends are held
    // at the ends, as the phone holds them.
    return std::clamp(double(rate) * 2.0 - 1.0, -1.0, 1.0);
}

void QtSpeechSynthesizer::speak(const SpeechUtterance &utterance)
{
    QMetaObject::invokeMethod(m_engine->m_host, [host = m_engine->m_host, id = m_id, utterance] { host->speak(id, utterance); });
}

void QtSpeechSynthesizer::stopSpeaking()
{
    QMetaObject::invokeMethod(m_engine->m_host, [host = m_engine->m_host, id = m_id] { host->stop(id); });
}

void QtSpeechSynthesizer::pauseSpeaking()
{
    // speech-dispatcher pauses only at the end of a sentence, seconds after the farmer asked, and
    // its paused message holds back every later one, from any program. A paused utterance is never
    // resumed here, so ending it now is the nearest thing to pausing at the word.
    stopSpeaking();
}

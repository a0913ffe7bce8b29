#include "speechsynthesizer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QTextToSpeech>
#include <QThread>
#include <QVoice>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>

namespace {

// What the system's voices speak, learnt once per process: it does not change while the app runs,
// and learning it is what makes connecting slow.
struct VoiceList
{
    QList<QLocale> locales;
    // The names of the voices whose language Qt makes no locale of; it files them under C.
    QStringList unlocated;
};

class KnownVoices
{
public:
    static KnownVoices &instance()
    {
        static KnownVoices voices;
        return voices;
    }
    void publish(const VoiceList &voices)
    {
        const QMutexLocker lock(&m_mutex);
        if (m_known)
            return;
        m_voices = voices;
        m_known = true;
        m_published.wakeAll();
    }
    [[nodiscard]] VoiceList wait()
    {
        QMutexLocker lock(&m_mutex);
        while (!m_known)
            m_published.wait(&m_mutex);
        return m_voices;
    }

private:
    QMutex m_mutex;
    QWaitCondition m_published;
    VoiceList m_voices;
    bool m_known = false;
};

// espeak-ng's Mandarin has the language code "cmn", of which Qt 6.4 makes no locale, so it is
// found by name. Of its two Mandarin voices only this one reads Chinese characters as Mandarin:
// the other turns them into pinyin with tone numbers and reads that as English.
std::optional<SpeechVoice> unlocatedVoice(QLocale::Language language, const QStringList &unlocated)
{
    const QString mandarin = QStringLiteral("Chinese (Mandarin, latin as Pinyin)");
    if (language == QLocale::Chinese && unlocated.contains(mandarin))
        return SpeechVoice { QLocale::c(), mandarin };
    return std::nullopt;
}

// Engine threads still running. An engine left connecting by its owner finishes on its own, and
// the application waits for those as it ends so that none is cut off inside speech-dispatcher.
class EngineThreads
{
public:
    static EngineThreads &instance()
    {
        static EngineThreads threads;
        return threads;
    }
    void add()
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_routineAdded) {
            qAddPostRoutine([] { EngineThreads::instance().waitForAll(); });
            m_routineAdded = true;
        }
        ++m_running;
    }
    void remove()
    {
        const QMutexLocker lock(&m_mutex);
        --m_running;
        m_finished.wakeAll();
    }

private:
    void waitForAll()
    {
        QMutexLocker lock(&m_mutex);
        const QDeadlineTimer deadline(std::chrono::seconds(10));
        while (m_running > 0 && m_finished.wait(&m_mutex, deadline)) { }
    }

    QMutex m_mutex;
    QWaitCondition m_finished;
    int m_running = 0;
    bool m_routineAdded = false;
};

} // namespace

// Owns the Qt engine on the engine thread and turns its state changes into finished/cancelled.
// It may outlive its owner while the engine is still connecting.
class SpeechEngineHost : public QObject
{
public:
    explicit SpeechEngineHost(QtSpeechSynthesizer *owner)
        : m_owner(owner)
    {
    }

    [[nodiscard]] bool created() const { return m_created; }

    // From the owner's thread: nothing is reported once this returns.
    void detachOwner()
    {
        const QMutexLocker lock(&m_ownerMutex);
        m_owner = nullptr;
    }

    // Ends any speech, then the engine, this host and its thread.
    void shutDown()
    {
        stop();
        delete m_engine;
        m_engine = nullptr;
        // The thread deletes what is left for later as it finishes.
        deleteLater();
        QThread::currentThread()->quit();
    }

    void create()
    {
        m_engine = new QTextToSpeech(QStringLiteral("speechd"), this);
        m_defaultLocale = m_engine->locale();
        m_lastState = m_engine->state();
        QObject::connect(m_engine, &QTextToSpeech::stateChanged, this, &SpeechEngineHost::onStateChanged);
        KnownVoices::instance().publish({ m_engine->availableLocales(), unlocatedVoiceNames() });
        m_created = true;
    }

    void speak(const SpeechUtterance &utterance)
    {
        if (m_engine->state() == QTextToSpeech::Error) {
            // A broken engine says nothing, so nothing would ever end the utterance: report the
            // cancel as the engine would have.
            report(true);
            return;
        }
        selectVoice(utterance.voice.value_or(SpeechVoice { m_defaultLocale, {} }));
        m_engine->setRate(QtSpeechSynthesizer::qtRate(utterance.rate));
        m_engine->say(utterance.text);
    }

    void stop()
    {
        if (m_engine->state() != QTextToSpeech::Speaking && m_engine->state() != QTextToSpeech::Paused)
            return;
        m_stopRequested = true;
        m_engine->stop(QTextToSpeech::BoundaryHint::Immediate);
    }

private:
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
        if (!wasActive || state == QTextToSpeech::Speaking || state == QTextToSpeech::Paused)
            return;
        // Back to ready (or broken) from an utterance: it either ran to its end or was cut off by us.
        const bool cancelledByUs = m_stopRequested || state == QTextToSpeech::Error;
        m_stopRequested = false;
        report(cancelledByUs);
    }

    void report(bool cancelled)
    {
        const QMutexLocker lock(&m_ownerMutex);
        if (!m_owner)
            return;
        if (cancelled)
            emit m_owner->cancelled();
        else
            emit m_owner->finished();
    }

    QMutex m_ownerMutex;
    QtSpeechSynthesizer *m_owner;
    std::atomic<bool> m_created = false;
    QTextToSpeech *m_engine = nullptr;
    QLocale m_defaultLocale;
    QTextToSpeech::State m_lastState = QTextToSpeech::Ready;
    bool m_stopRequested = false;
};

QtSpeechSynthesizer::QtSpeechSynthesizer(QObject *parent)
    : SpeechSynthesizer(parent)
    , m_thread(new QThread)
    , m_host(new SpeechEngineHost(this))
{
    m_host->moveToThread(m_thread);
    EngineThreads::instance().add();
    connect(m_thread, &QThread::finished, m_thread, [] { EngineThreads::instance().remove(); }, Qt::DirectConnection);
    m_thread->start();
    // Everything sent to the host later queues up behind this.
    QMetaObject::invokeMethod(m_host, [host = m_host] { host->create(); });
}

QtSpeechSynthesizer::~QtSpeechSynthesizer()
{
    // Speech outlives its engine in speech-dispatcher; the engine going away ends it, as on the
    // phone. An engine still connecting is left to finish and go on its own rather than keep
    // the user interface waiting for it.
    m_host->detachOwner();
    QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    const bool created = m_host->created();
    QMetaObject::invokeMethod(m_host, [host = m_host] { host->shutDown(); });
    if (created)
        m_thread->wait();
}

std::optional<SpeechVoice> QtSpeechSynthesizer::voice(const QString &languageTag) const
{
    const VoiceList voices = KnownVoices::instance().wait();
    return matchVoice(languageTag, voices.locales, voices.unlocated);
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
            return SpeechVoice { wanted, {} };
        const auto sameLanguage = std::find_if(available.cbegin(), available.cend(),
            [&](const QLocale &locale) { return locale.language() == wanted.language(); });
        if (sameLanguage != available.cend())
            return SpeechVoice { *sameLanguage, {} };
        return unlocatedVoice(wanted.language(), unlocatedVoices);
    }
    const auto exact = std::find_if(available.cbegin(), available.cend(), [&](const QLocale &locale) {
        return locale.language() == wanted.language() && locale.territory() == wanted.territory();
    });
    if (exact != available.cend())
        return SpeechVoice { *exact, {} };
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
    QMetaObject::invokeMethod(m_host, [host = m_host, utterance] { host->speak(utterance); });
}

void QtSpeechSynthesizer::stopSpeaking()
{
    QMetaObject::invokeMethod(m_host, [host = m_host] { host->stop(); });
}

void QtSpeechSynthesizer::pauseSpeaking()
{
    // speech-dispatcher pauses only at the end of a sentence, seconds after the farmer asked, and
    // its paused message holds back every later one, from any program. A paused utterance is never
    // resumed here, so ending it now is the nearest thing to pausing at the word.
    stopSpeaking();
}

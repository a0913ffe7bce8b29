#include "speechsynthesizer.h"

#include <algorithm>

QtSpeechSynthesizer::QtSpeechSynthesizer(QObject *parent)
    : SpeechSynthesizer(parent)
    , m_engine(new QTextToSpeech(QStringLiteral("speechd"), this))
    , m_defaultLocale(m_engine->locale())
    , m_lastState(m_engine->state())
{
    connect(m_engine, &QTextToSpeech::stateChanged, this, &QtSpeechSynthesizer::onStateChanged);
}

std::optional<QLocale> QtSpeechSynthesizer::voice(const QString &languageTag) const
{
    const QLocale wanted(languageTag);
    if (wanted.language() == QLocale::C || wanted.language() == QLocale::AnyLanguage)
        return std::nullopt;
    const QList<QLocale> available = m_engine->availableLocales();
    // A bare language ("fr") takes any voice of that language, the language's main country first;
    // a tag with a country ("fr-GA") needs a voice for exactly that country.
    const bool bareLanguage = !languageTag.contains(QLatin1Char('-')) && !languageTag.contains(QLatin1Char('_'));
    if (bareLanguage) {
        if (available.contains(wanted))
            return wanted;
        const auto sameLanguage = std::find_if(available.cbegin(), available.cend(),
            [&](const QLocale &locale) { return locale.language() == wanted.language(); });
        if (sameLanguage != available.cend())
            return *sameLanguage;
        return std::nullopt;
    }
    const auto exact = std::find_if(available.cbegin(), available.cend(), [&](const QLocale &locale) {
        return locale.language() == wanted.language() && locale.territory() == wanted.territory();
    });
    if (exact != available.cend())
        return *exact;
    return std::nullopt;
}

double QtSpeechSynthesizer::qtRate(float rate)
{
    // The phone's rate runs from 0 to 1 with 0.5 as normal speech; Qt's runs from -1 to 1 with 0 as
    // normal. A straight line through both ends keeps 0.5 -> 0; values beyond the ends are held
    // at the ends, as the phone holds them.
    return std::clamp(double(rate) * 2.0 - 1.0, -1.0, 1.0);
}

QtSpeechSynthesizer::~QtSpeechSynthesizer()
{
    // Speech outlives its engine in speech-dispatcher; the engine going away ends it, as on the phone.
    if (m_engine->state() == QTextToSpeech::Speaking || m_engine->state() == QTextToSpeech::Paused)
        m_engine->stop(QTextToSpeech::BoundaryHint::Immediate);
}

void QtSpeechSynthesizer::speak(const SpeechUtterance &utterance)
{
    m_engine->setLocale(utterance.voice.value_or(m_defaultLocale));
    m_engine->setRate(qtRate(utterance.rate));
    if (m_engine->state() == QTextToSpeech::Error) {
        // A broken engine says nothing, so nothing would ever end the utterance: report the
        // cancel ourselves, later, as the engine would have.
        QMetaObject::invokeMethod(this, &SpeechSynthesizer::cancelled, Qt::QueuedConnection);
        return;
    }
    m_engine->say(utterance.text);
}

void QtSpeechSynthesizer::stopSpeaking()
{
    if (m_engine->state() != QTextToSpeech::Speaking && m_engine->state() != QTextToSpeech::Paused)
        return;
    m_stopRequested = true;
    m_engine->stop(QTextToSpeech::BoundaryHint::Immediate);
}

void QtSpeechSynthesizer::pauseSpeaking()
{
    // speech-dispatcher pauses only at the end of a sentence, seconds after the farmer asked, and
    // its paused message holds back every later one, from any program. A paused utterance is never
    // resumed here, so ending it now is the nearest thing to pausing at the word.
    stopSpeaking();
}

void QtSpeechSynthesizer::onStateChanged(QTextToSpeech::State state)
{
    const bool wasActive = m_lastState == QTextToSpeech::Speaking || m_lastState == QTextToSpeech::Paused;
    m_lastState = state;
    if (!wasActive || state == QTextToSpeech::Speaking || state == QTextToSpeech::Paused)
        return;
    // Back to ready (or broken) from an utterance: it either ran to its end or was cut off by us.
    const bool cancelledByUs = m_stopRequested || state == QTextToSpeech::Error;
    m_stopRequested = false;
    if (cancelledByUs)
        emit cancelled();
    else
        emit finished();
}

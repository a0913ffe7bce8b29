#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

// A voice of the engine: one of the locale's voices picked by name, or without a name the
// locale's first voice.
struct SpeechVoice
{
    QLocale locale;
    QString name;
    // Set instead of the two above when the engine does not know its voices yet: the language
    // tag asked for, to be matched once it does.
    QString pendingTag;
};

// One piece of text to read aloud. The rate is on the phone's scale: 0 slowest, 0.5 normal, 1
// fastest. Without a voice the engine's default voice speaks.
struct SpeechUtterance
{
    QString text;
    float rate = 0.5f;
    std::optional<SpeechVoice> voice;
};

// The speech engine SpeechService reads aloud with. finished() and cancelled() are the engine's
// reports about the utterance it was speaking; they do not say which one.
class SpeechSynthesizer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A voice for a language tag such as "fr-GA" or "fr", or nothing when the engine has none.
    [[nodiscard]] virtual std::optional<SpeechVoice> voice(const QString &languageTag) const = 0;
    virtual void speak(const SpeechUtterance &utterance) = 0;
    // Cuts off what is being spoken (or paused) at once.
    virtual void stopSpeaking() = 0;
    // Pauses at the end of the current word.
    virtual void pauseSpeaking() = 0;

signals:
    // The engine began to sound the utterance it was given last.
    void started();
    void finished();
    void cancelled();
};

class SpeechEngineHost;
class QThread;

// The process's one connection to the system's speech engine (Qt TextToSpeech; on Linux that is
// speech-dispatcher with espeak-ng), shared by every QtSpeechSynthesizer. Connecting takes
// seconds (the engine lists every voice variant), so it runs on a thread of its own and nothing
// on the user interface's thread ever waits for it. It starts when asked to or, at the latest,
// when the first synthesizer is made.
class SpeechEngine
{
public:
    SpeechEngine();
    // Ends any speech. Quitting never waits long for an engine still connecting: it is left to
    // finish on its own thread.
    ~SpeechEngine();
    SpeechEngine(const SpeechEngine &) = delete;
    SpeechEngine &operator=(const SpeechEngine &) = delete;

    // Starts connecting, once; later calls do nothing. The app asks for it as soon as its first
    // frame is on screen: the engine's start-up (it may spawn speech-dispatcher and its voice
    // modules) would otherwise compete with that frame.
    void connect();

    // Whether the engine has connected and its voices are known.
    [[nodiscard]] bool isReady() const;

private:
    friend class QtSpeechSynthesizer;
    QThread *m_thread;
    SpeechEngineHost *m_host;
    std::once_flag m_connecting;
};

// SpeechSynthesizer over the shared SpeechEngine: cheap to make and to destroy. The engine speaks
// one utterance at a time, so a synthesizer that speaks cuts off another one's utterance, and
// that one is told it was cancelled.
class QtSpeechSynthesizer final : public SpeechSynthesizer
{
    Q_OBJECT
public:
    explicit QtSpeechSynthesizer(std::shared_ptr<SpeechEngine> engine, QObject *parent = nullptr);
    // Ends this synthesizer's own speech, as a phone's synthesizer going away does.
    ~QtSpeechSynthesizer() override;

    // Before the engine knows its voices, the voice is looked up on the engine's side once it
    // does, with the same rule: never a wait here.
    [[nodiscard]] std::optional<SpeechVoice> voice(const QString &languageTag) const override;
    void speak(const SpeechUtterance &utterance) override;
    void stopSpeaking() override;
    void pauseSpeaking() override;

    // The phone's 0..1 rate (0.5 normal) on Qt's -1..1 scale (0 normal).
    [[nodiscard]] static double qtRate(float rate);
    // The voice for a language tag among the locales an engine offers and the names of the voices
    // it files under no locale.
    [[nodiscard]] static std::optional<SpeechVoice> matchVoice(const QString &languageTag,
                                                               const QList<QLocale> &available,
                                                               const QStringList &unlocatedVoices);

private:
    std::shared_ptr<SpeechEngine> m_engine;
    quint64 m_id;
};

#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// A voice of the engine: one of the locale's voices picked by name, or without a name the
// locale's first voice.
struct SpeechVoice
{
    QLocale locale;
    QString name;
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
    void finished();
    void cancelled();
};

class SpeechEngineHost;
class QThread;

// SpeechSynthesizer over Qt TextToSpeech; on Linux that is speech-dispatcher with espeak-ng.
// Connecting to speech-dispatcher takes seconds (it lists every voice variant), so the engine
// lives on a thread of its own and the user interface never waits for it, except for the voice
// list on the first lookup of the process.
class QtSpeechSynthesizer final : public SpeechSynthesizer
{
    Q_OBJECT
public:
    explicit QtSpeechSynthesizer(QObject *parent = nullptr);
    ~QtSpeechSynthesizer() override;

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
    QThread *m_thread;
    SpeechEngineHost *m_host;
};

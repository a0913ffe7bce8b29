#pragma once

#include "audiocapture.h"
#include "audiosession.h"
#include "speechrecognizer.h"
#include "speechsynthesizer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class Permissions;

// Reads text aloud and turns the farmer's spoken question into text, for the one screen that
// owns it. Rate and language come with every call; nothing is kept between runs of the app.
class SpeechService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString transcript READ transcript NOTIFY transcriptChanged)
    Q_PROPERTY(bool listening READ listening NOTIFY listeningChanged)
    Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)

public:
    // Speaks through the process's shared engine; the system's own recogniser, microphone and
    // (empty) audio session.
    SpeechService(Permissions *permissions, std::shared_ptr<SpeechEngine> engine, QObject *parent = nullptr);
    SpeechService(Permissions *permissions, std::unique_ptr<SpeechSynthesizer> synthesizer,
                  std::unique_ptr<SpeechRecognizerFactory> recognizers, std::unique_ptr<AudioCapture> audioEngine,
                  std::unique_ptr<AudioSession> audioSession, QObject *parent = nullptr);
    ~SpeechService() override;

    [[nodiscard]] QString transcript() const { return m_transcript; }
    [[nodiscard]] bool listening() const { return m_listening; }
    [[nodiscard]] bool speaking() const { return m_speaking; }
    [[nodiscard]] QString lastText() const { return m_lastText; }

    // rate: 0 slowest, 0.5 normal, 1 fastest; locale: an identifier such as "es-GQ".
    Q_INVOKABLE void speak(const QString &text, double rate, const QString &locale);
    Q_INVOKABLE void stopSpeaking();
    // There is no resume: the next speak() starts afresh.
    Q_INVOKABLE void pause();
    Q_INVOKABLE void repeatLast(double rate, const QString &locale);
    // Returns at once; recording starts once both permissions have been granted.
    Q_INVOKABLE void startListening(const QString &locale);
    Q_INVOKABLE void stopListening();

signals:
    void transcriptChanged();
    void listeningChanged();
    void speakingChanged();

private:
    void beginRecognition();
    void setTranscript(const QString &transcript);
    void setListening(bool listening);
    void setSpeaking(bool speaking);

    QString m_transcript;
    bool m_listening = false;
    bool m_speaking = false;
    QPointer<Permissions> m_permissions;
    std::unique_ptr<SpeechSynthesizer> m_synthesizer;
    std::unique_ptr<SpeechRecognizerFactory> m_recognizers;
    std::unique_ptr<SpeechRecognizer> m_recognizer;
    std::shared_ptr<SpeechRecognitionRequest> m_request;
    SpeechRecognitionTask *m_task = nullptr;
    std::unique_ptr<AudioCapture> m_audioEngine;
    std::unique_ptr<AudioSession> m_audioSession;
    QString m_lastText;
};

#pragma once

// Services made of doubles, for view-model suites and Qt Quick suites alike: every permission
// granted unless a test says otherwise, haptics and the clipboard recorded, a fake camera per
// scan screen, and speech services over one shared fake engine whose utterances a test reads.

#include "clipboard.h"
#include "fakecamerabackend.h"
#include "fakespeech.h"
#include "haptics.h"
#include "reachability.h"
#include "services.h"

#include <QList>
#include <QStringList>

#include <memory>

class SpeechService;

class CountingHaptics final : public Haptics
{
public:
    void impact(Style style) override { impacts.append(style); }
    QList<Style> impacts;
};

class RecordingClipboard final : public Clipboard
{
public:
    void setText(const QString &text) override { texts.append(text); }
    void setImage(const QImage &image, const QString &text) override { images.append({image, text}); }
    struct Picture
    {
        QImage image;
        QString text;
    };
    QStringList texts;
    QList<Picture> images;
};

// Reachability a test switches by hand; starts Online.
class SwitchableReachability final : public Reachability
{
public:
    [[nodiscard]] Status status() const override { return m_status; }
    void setStatus(Status status)
    {
        if (status == m_status)
            return;
        m_status = status;
        emit statusChanged();
    }

private:
    Status m_status = Status::Online;
};

class TestServices
{
public:
    TestServices();
    ~TestServices();

    [[nodiscard]] Services *services() { return m_services.get(); }

    FakePermissions permissions;
    CountingHaptics haptics;
    RecordingClipboard clipboard;
    SwitchableReachability reachability;
    // The camera every new scan screen gets, and what it was asked.
    FakeCameraConfig camera;
    std::shared_ptr<FakeCameraLog> cameraLog = std::make_shared<FakeCameraLog>();
    // Shared by every speech service made here: what was said, and the dictation tasks.
    Log speechLog;
    TaskRecords recognitionTasks;
    // Voices by language tag; empty means the engine's default voice for every language.
    QMap<QString, SpeechVoice> voices;
    // The synthesizer of each speech service made, in order (alive while its service is).
    QList<QPointer<FakeSynthesizer>> synthesizers;

private:
    std::unique_ptr<Services> m_services;
};

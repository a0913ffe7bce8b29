#pragma once

// The device services a screen may reach: permissions, camera, speech, haptics, the clipboard,
// reachability.
// One builder makes the real ones (the app entry, the screenshot tool); tests hand doubles in.
// Every view model takes this object as its `services` property; QML passes the singleton
// Services.

#include "handedsingleton.h"

#include <QObject>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class CameraBackend;
class Clipboard;
class Haptics;
class Permissions;
class Reachability;
class SpeechService;

class Services : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        Permissions *permissions = nullptr;
        Haptics *haptics = nullptr;
        Clipboard *clipboard = nullptr;
        // Whether a network can be reached; null where nothing can tell (taken as unknown).
        Reachability *reachability = nullptr;
        // A new camera for each scan screen that opens.
        std::function<std::unique_ptr<CameraBackend>()> cameraBackend;
        // A new speech service (over the process's shared engine) for each screen that speaks.
        std::function<std::unique_ptr<SpeechService>()> speechService;
    };

    explicit Services(Parts parts, QObject *parent = nullptr);
    ~Services() override;

    [[nodiscard]] Permissions *permissions() const { return m_parts.permissions; }
    [[nodiscard]] Haptics *haptics() const { return m_parts.haptics; }
    [[nodiscard]] Clipboard *clipboard() const { return m_parts.clipboard; }
    [[nodiscard]] Reachability *reachability() const { return m_parts.reachability; }
    [[nodiscard]] std::unique_ptr<CameraBackend> makeCameraBackend() const;
    [[nodiscard]] std::unique_ptr<SpeechService> makeSpeechService() const;

private:
    Parts m_parts;
};

// The one Services object as the QML singleton Services, handed over before QML starts.
struct ServicesForeign : HandedSingleton<Services>
{
    Q_GADGET
    QML_FOREIGN(Services)
    QML_SINGLETON
    QML_NAMED_ELEMENT(Services)
};

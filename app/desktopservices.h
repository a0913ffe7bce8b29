#pragma once

// The real services of this machine, built in one place for every program that shows the app
// (the app itself, the screenshot tool): a new service is added here once. Tests build theirs
// from doubles (tests/support/testservices.h) into the same Services type.

#include "clipboard.h"
#include "desktoppermissions.h"
#include "haptics.h"
#include "networkreachability.h"
#include "services.h"

#include <QString>

#include <memory>

class SettingsStore;
class SpeechEngine;

class DesktopServices
{
public:
    // What the desktop stands in with for the phone's hardware, chosen by the app entry.
    struct Settings
    {
        // A picture to show in place of a camera; empty for the real cameras.
        QString cameraImage;
        // What tells whether the network can be reached; null for the platform's own.
        Reachability *reachability = nullptr;
    };

    // The store keeps the permission answers and must outlive these services.
    DesktopServices(SettingsStore &store, Settings settings);
    ~DesktopServices();
    DesktopServices(const DesktopServices &) = delete;
    DesktopServices &operator=(const DesktopServices &) = delete;

    [[nodiscard]] Services *services() { return &m_services; }
    [[nodiscard]] DesktopPermissions *permissions() { return &m_permissions; }

    // Hands the services and the permission prompt's layer to QML, before the first engine.
    void publish();
    // Starts connecting the speech engine, ahead of the first screen that speaks.
    void connectSpeech();
    // Starts asking the platform whether the network is there (the platform's reachability only;
    // one handed in answers by itself). Until then the platform's says Unknown.
    void watchNetwork();

private:
    DesktopPermissions m_permissions;
    // One speech engine for the process; every speech service shares it.
    std::shared_ptr<SpeechEngine> m_speechEngine;
    SilentHaptics m_haptics;
    SystemClipboard m_clipboard;
    NetworkReachability m_reachability;
    Services m_services;
};

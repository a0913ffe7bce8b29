/*
 * Wires this machine's services into one Services object and publishes it to QML, leaving the
 * speech connection and the network watch to calls of their own.
 */
#include "desktopservices.h"

#include "appstateforeign.h"
#include "camerabackend.h"
#include "speechservice.h"

// m_services is given pointers to other members and a factory that captures this, so it is
// declared last: made after them and destroyed before them.
DesktopServices::DesktopServices(SettingsStore &store, Settings settings)
    : m_permissions(store)
    , m_speechEngine(std::make_shared<SpeechEngine>())
    , m_services(Services::Parts{
          .permissions = &m_permissions,
          .haptics = &m_haptics,
          .clipboard = &m_clipboard,
          .reachability = settings.reachability ? settings.reachability : &m_reachability,
          .cameraBackend = [image = settings.cameraImage] { return createDesktopCameraBackend(image); },
          .speechService = [this] { return std::make_unique<SpeechService>(&m_permissions, m_speechEngine); },
      })
{
}

DesktopServices::~DesktopServices() = default;

void DesktopServices::connectSpeech()
{
    m_speechEngine->connect();
}

void DesktopServices::watchNetwork()
{
    if (m_services.reachability() == &m_reachability)
        m_reachability.watch();
}

void DesktopServices::publish()
{
    DesktopPermissionsForeign::setInstance(&m_permissions);
    ServicesForeign::setInstance(&m_services);
}

// The app entry: builds the services, hands the one AppState to QML and opens the window.

#include "accessibility.h"
#include "apiweatherprovider.h"
#include "appstate.h"
#include "appstateforeign.h"
#include "brotelaapi.h"
#include "camerabackend.h"
#include "clipboard.h"
#include "desktoppermissions.h"
#include "desktopsettings.h"
#include "geocoder.h"
#include "haptics.h"
#include "locationprovider.h"
#include "services.h"
#include "speechservice.h"
#include "sqlitesettingsstore.h"
#include "textstyle.h"

#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(BrotelaPlugin)

// BrotelaApp: owns the state and the services for the whole run; the state is made once,
// before the first view, and never again.
class BrotelaApp
{
public:
    BrotelaApp()
        : m_store(SqliteSettingsStore::defaultFilePath())
        , m_state(&m_store)
        , m_permissions(m_store)
        , m_locationProvider(PositioningLocationProvider::createForDesktop())
        , m_accessibility(DesktopSettings::reducesMotion())
        , m_services(Services::Parts{
              .permissions = &m_permissions,
              .haptics = &m_haptics,
              .clipboard = &m_clipboard,
              .cameraBackend = [] { return createDesktopCameraBackend(); },
              .speechService = [this] { return std::make_unique<SpeechService>(&m_permissions); },
          })
    {
        // The backend client keeps the installation's "deviceID" beside the other settings.
        BrotelaAPI::setSettingsStore(&m_store);
        m_state.setLocationServices(&m_permissions, m_locationProvider.get(),
                                    [] { return std::make_unique<OfflineGeocoder>(); }, &m_weather);
        AppStateForeign::setInstance(&m_state);
        DesktopPermissionsForeign::setInstance(&m_permissions);
        AccessibilityForeign::setInstance(&m_accessibility);
        ServicesForeign::setInstance(&m_services);
    }

    void show()
    {
        m_engine.load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Brotela/AppWindow.qml")));
    }

    [[nodiscard]] bool shown() const { return !m_engine.rootObjects().isEmpty(); }

private:
    SqliteSettingsStore m_store;
    AppState m_state;
    DesktopPermissions m_permissions;
    std::unique_ptr<PositioningLocationProvider> m_locationProvider;
    Accessibility m_accessibility;
    APIWeatherProvider m_weather;
    SilentHaptics m_haptics;
    SystemClipboard m_clipboard;
    Services m_services;
    // Last, so the views go before the services they read.
    QQmlApplicationEngine m_engine;
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Brotela"));
    QGuiApplication::setOrganizationName(QStringLiteral("Brotela"));
    QGuiApplication::setFont(TextStyle::font(QStringLiteral("body")));

    // The platform's own texts (dialog buttons, transfer errors) in Spanish. The default locale
    // stays as it is: numbers sent to the services must keep their point.
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslations);

    BrotelaApp brotela;
    brotela.show();
    if (!brotela.shown())
        return 1;
    return QGuiApplication::exec();
}

// The app entry: builds the services, hands the one AppState to QML and opens the window.

#include "apiweatherprovider.h"
#include "appstate.h"
#include "appstateforeign.h"
#include "brotelaapi.h"
#include "desktopservices.h"
#include "geocoder.h"
#include "locationprovider.h"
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

// What the desktop stands in with for the phone's hardware, from the environment: the only
// place that reads it.
struct DesktopSettings
{
    // An NMEA log to replay as the position source.
    QString nmeaLog = qEnvironmentVariable("BROTELA_NMEA_LOG");
    // A picture to show in place of a camera.
    QString cameraImage = qEnvironmentVariable("BROTELA_CAMERA_IMAGE");
};

// BrotelaApp: owns the state and the services for the whole run; the state is made once,
// before the first view, and never again.
class BrotelaApp
{
public:
    explicit BrotelaApp(const DesktopSettings &settings)
        : m_store(SqliteSettingsStore::defaultFilePath())
        , m_services(m_store, DesktopServices::Settings{.cameraImage = settings.cameraImage})
        , m_locationProvider(PositioningLocationProvider::createForDesktop(settings.nmeaLog))
        , m_state(&m_store)
    {
        // The backend client keeps the installation's "deviceID" beside the other settings.
        BrotelaAPI::setSettingsStore(&m_store);
        m_state.setLocationServices(m_services.permissions(), m_locationProvider.get(),
                                    [] { return std::make_unique<OfflineGeocoder>(); }, &m_weather);
        AppStateForeign::setInstance(&m_state);
        m_services.publish();
    }

    void show()
    {
        m_engine.load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Brotela/AppWindow.qml")));
    }

    [[nodiscard]] bool shown() const { return !m_engine.rootObjects().isEmpty(); }

private:
    // Members go in reverse order: the views first, then the state, and only then the services
    // the state uses, so that the state never outlives what it reaches.
    SqliteSettingsStore m_store;
    DesktopServices m_services;
    std::unique_ptr<PositioningLocationProvider> m_locationProvider;
    APIWeatherProvider m_weather;
    AppState m_state;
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

    BrotelaApp brotela{DesktopSettings{}};
    brotela.show();
    if (!brotela.shown())
        return 1;
    return QGuiApplication::exec();
}

// The app entry: builds the services, hands the one AppState to QML and opens the window.

#include "accessibility.h"
#include "apiweatherprovider.h"
#include "appstate.h"
#include "appstateforeign.h"
#include "brotelaapi.h"
#include "chatoutbox.h"
#include "desktopaccessibility.h"
#include "desktoprendering.h"
#include "desktopservices.h"
#include "driverpreload.h"
#include "firstframe.h"
#include "framelog.h"
#include "geocoder.h"
#include "locationprovider.h"
#include "quitsignals.h"
#include "pendingsender.h"
#include "serviceorigin.h"
#include "shaderwarmup.h"
#include "sqlitesettingsstore.h"
#include "textstyle.h"

#include <QAccessible>
#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTextStream>
#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(BrotelaPlugin)

// How long the app waits for the disk to take what waits to be saved, when it ends or leaves the
// screen: long enough for a busy phone disk, short enough that a stuck one cannot hold it.
constexpr int writeOutBoundMs = 2000;

// What the desktop stands in with for the phone's hardware, from the environment: the only
// place that reads it.
struct DesktopSettings
{
    // An NMEA log to replay as the position source.
    QString nmeaLog = qEnvironmentVariable("BROTELA_NMEA_LOG");
    // A picture to show in place of a camera.
    QString cameraImage = qEnvironmentVariable("BROTELA_CAMERA_IMAGE");
    // Origins that replace the configured backend and weather service (a stand-in on any port).
    QString backendOrigin = qEnvironmentVariable("BROTELA_BACKEND_URL");
    QString weatherOrigin = qEnvironmentVariable("BROTELA_WEATHER_URL");
    // A PNG to write the window's first frame to, as drawn (for the start benchmark).
    QString firstFrameFile = qEnvironmentVariable("BROTELA_FIRST_FRAME");
    // A line per frame drawn on the error stream, for the frame benchmarks.
    bool frameLog = qEnvironmentVariableIsSet("BROTELA_FRAME_LOG");
};

// BrotelaApp: owns the state and the services for the whole run; the state is made once,
// before the first view, and never again.
class BrotelaApp
{
public:
    explicit BrotelaApp(const DesktopSettings &settings)
        : m_frameLog(settings.frameLog)
        , m_store(SqliteSettingsStore::defaultFilePath())
        , m_services(m_store, DesktopServices::Settings{.cameraImage = settings.cameraImage})
        , m_locationProvider(PositioningLocationProvider::createForDesktop(settings.nmeaLog))
        , m_state(&m_store)
        , m_sender(&m_state, m_services.services()->reachability())
        // Motion until show() has the desktop's answer, before the first frame.
        , m_accessibility(false)
        , m_firstFrameFile(settings.firstFrameFile)
    {
        // The backend client keeps the installation's "deviceID" beside the other settings.
        BrotelaAPI::setSettingsStore(&m_store);
        m_state.setLocationServices(m_services.permissions(), m_locationProvider.get(),
                                    [] { return std::make_unique<OfflineGeocoder>(); }, &m_weather);
        AppStateForeign::setInstance(&m_state);
        BrotelaAPI::setReachability(m_services.services()->reachability());
        PendingSenderForeign::setInstance(&m_sender);
        m_services.publish();
        AccessibilityForeign::setInstance(&m_accessibility);
        // A suspended or hidden app may be ended without a word: what waits goes to disk now.
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &m_state, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden)
                writeOut();
        });
    }

    // Waits, within the bound, until every save made is on disk; false when the disk was slower.
    bool writeOut() { return m_store.waitForWrites(QDeadlineTimer(writeOutBoundMs)); }

    void show()
    {
        // The first frame must already move, or keep still, as the farmer asked; gsettings has
        // had the time the services took to answer, and a hung desktop costs at most the bound.
        m_accessibility.setReduceMotion(m_reduceMotion.answer(reduceMotionWaitMs));
        askForHomePicture();
        m_engine.load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Brotela/root/AppWindow.qml")));
        // What the first frame does not show waits until it is on screen: the speech engine's
        // start-up (speech-dispatcher and its voice modules), and the network's watch, whose
        // plugins and libraries would be loaded on this thread before the frame could be drawn.
        auto *window = m_engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(m_engine.rootObjects().constFirst());
        FirstFrame::saveTo(window, m_firstFrameFile);
        if (window && m_frameLog)
            watchAppFrames(window);
        if (window)
            QObject::connect(window, &QQuickWindow::frameSwapped, &m_engine, [this] { afterFirstFrame(); },
                             Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        else
            afterFirstFrame();
    }

    [[nodiscard]] bool shown() const { return !m_engine.rootObjects().isEmpty(); }

private:
    static constexpr int reduceMotionWaitMs = 250;
    // The window's height in points, as AppWindow.qml sets it (a phone's screen), which the home
    // fills.
    static constexpr int windowHeight = 844;

    // The window shows once the home has its picture; asked for here, the picture is decoded
    // while the window is built instead of after it.
    void askForHomePicture()
    {
        QQmlComponent picture(&m_engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Brotela/home/HomePicture.qml")));
        m_homePicture.reset(picture.createWithInitialProperties({{QStringLiteral("screenHeight"), windowHeight}}));
    }

    void afterFirstFrame()
    {
        // The home holds its own picture by now.
        m_homePicture.reset();
        m_services.connectSpeech();
        // The network's word comes first, so that what waits for it acts on what the platform
        // knows, never on the Unknown it says before it is asked.
        ChatOutbox *outbox = ChatOutbox::of(&m_state, m_services.services()->reachability());
        m_services.watchNetwork();
        // Questions whose answer never came (the app was closed or killed) go again now, and
        // photos kept in an earlier run as soon as the network lets them.
        outbox->resume();
        m_sender.start();
    }

    bool m_frameLog;

    // Asked first, so that the desktop answers while the rest is built.
    DesktopAccessibility::ReduceMotionQuestion m_reduceMotion;
    // Members go in reverse order: the views first, then the state, and only then the services
    // the state uses, so that the state never outlives what it reaches.
    SqliteSettingsStore m_store;
    DesktopServices m_services;
    std::unique_ptr<PositioningLocationProvider> m_locationProvider;
    APIWeatherProvider m_weather;
    AppState m_state;
    PendingSender m_sender;
    Accessibility m_accessibility;
    QString m_firstFrameFile;
    QQmlApplicationEngine m_engine;
    // Made by the engine, so gone before it.
    std::unique_ptr<QObject> m_homePicture;
};

// The origin a desktop setting gives, or an empty URL (the configured origin) when it is unset.
// Refused when it breaks the rule the configured origins obey, so that no setting can make the
// app talk cleartext to a remote host.
static std::optional<QUrl> originSetting(const char *variable, const QString &value)
{
    if (value.isEmpty())
        return QUrl();
    const std::optional<QUrl> origin = BrotelaAPI::checkedOrigin(value);
    if (!origin)
        QTextStream(stderr) << "brotela: " << variable << " is \"" << value
                            << "\": it must be https://host[:port], or http:// only to localhost, 127.x.x.x or [::1]\n";
    return origin;
}

int main(int argc, char *argv[])
{
    const DesktopSettings settings;
    const std::optional<QUrl> backend = originSetting("BROTELA_BACKEND_URL", settings.backendOrigin);
    const std::optional<QUrl> weather = originSetting("BROTELA_WEATHER_URL", settings.weatherOrigin);
    if (!backend || !weather)
        return 2;
    BrotelaAPI::setOrigins(*backend, *weather);

    DesktopRendering::useGreyscaleText();
    DesktopRendering::useAppFontSet();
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

    // SIGTERM, SIGINT and SIGHUP quit the event loop like a window close.
    const QuitSignals quitSignals;
    // At a first launch the driver compiles the first frame's shaders on other cores meanwhile.
    ShaderWarmup shaderWarmup;
    // On the other starts only the driver loads there, which the warm-up's threads do as well.
    const std::optional<DriverPreload> driverPreload = shaderWarmup.drawing() ? std::nullopt : std::make_optional<DriverPreload>();
    // The screen reader's bridge is made by the first item that moves, and waits for the session
    // bus (or for one to be started) as it is made: asked for now, that wait falls while the
    // driver loads, not in the middle of building the screens.
    (void)QAccessible::isActive();
    BrotelaApp brotela(settings);
    shaderWarmup.handOver();
    brotela.show();
    if (!brotela.shown())
        return 1;
    const int status = QGuiApplication::exec();
    // However the loop ended, the saves are written out first. A disk that does not take them
    // within the bound does not hold the app: it ends without waiting for the rest.
    if (!brotela.writeOut())
        std::_Exit(status);
    return status;
}

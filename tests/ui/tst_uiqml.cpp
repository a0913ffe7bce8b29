// Qt Quick tests of the app's views (qml/tst_*.qml), over one AppState on an in-memory store
// whose location requests are counted by the Fixture singleton, with the backend client talking
// to the stand-in in process.

#include "accessibility.h"
#include "appstate.h"
#include "brotelaapi.h"
#include "appstateforeign.h"
#include "countingpermissions.h"
#include "desktoprendering.h"
#include "desktoppermissions.h"
#include "memorysettingsstore.h"
#include "pendingsender.h"
#include "testjpeg.h"
#include "resultfixtures.h"
#include "standinnetworkaccessmanager.h"
#include "standinserver.h"
#include "testjpeg.h"
#include "testservices.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QImage>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(BrotelaPlugin)

// What the QML tests reach of the services: the store's language and the request count.
class Fixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int locationRequests READ locationRequests NOTIFY locationRequestsChanged)
public:
    Fixture(MemorySettingsStore &store, CountingPermissions &permissions, DesktopPermissions &prompted,
            TestServices &services)
        : m_store(store)
        , m_permissions(permissions)
        , m_prompted(prompted)
        , m_services(services)
    {
        connect(&permissions, &CountingPermissions::locationRequestsChanged, this, &Fixture::locationRequestsChanged);
    }

    [[nodiscard]] int locationRequests() const { return m_permissions.locationRequests(); }

    // What a first start finds: no language stored.
    Q_INVOKABLE void forgetLanguage() { m_store.remove(QStringLiteral("appLanguage")); }
    Q_INVOKABLE void storeLanguage(const QString &code) { m_store.setString(QStringLiteral("appLanguage"), code); }
    // A request the in-app prompt answers, as the camera or the location would make it.
    Q_INVOKABLE void askForLocation() { m_prompted.request(Permissions::Resource::Location); }
    // History entries as the scan flow leaves them, newest first; photo makes a real JPEG.
    Q_INVOKABLE void clearHistory()
    {
        for (const DiagnosisRecord &record : m_state->history())
            m_state->markSeen(record.id);
        m_state->setHistory({});
    }
    Q_INVOKABLE void addRecord(const QString &condition, const QString &crop, double confidence, bool photo)
    {
        DiagnosisRecord record;
        if (!condition.isEmpty())
            record.diagnosis.conditionDetected = condition;
        if (!crop.isEmpty())
            record.diagnosis.cropDetected = crop;
        record.diagnosis.confidence = confidence;
        record.province = m_state->province();
        if (photo) {
            QImage image(360, 450, QImage::Format_RGB32);
            image.fill(QColor(40, 120, 60));
            record.imageData = encodeJpeg(image);
        }
        QList<DiagnosisRecord> history = m_state->history();
        history.prepend(record);
        m_state->setHistory(history);
    }
    // The condition of an opaque record a page was given, or undefined for something else.
    Q_INVOKABLE QVariant conditionOf(const QVariant &record) const
    {
        if (!record.canConvert<DiagnosisRecord>())
            return {};
        return qvariant_cast<DiagnosisRecord>(record).diagnosis.conditionDetected.value_or(QString());
    }
    // Back to a first start's place: none known yet.
    Q_INVOKABLE void forgetPlace()
    {
        m_state->setPlaceName(QString());
        m_state->setPlaceDetail(QString());
        m_state->setProvince(QStringLiteral("Bioko Norte"));
    }
    void setState(AppState *state) { m_state = state; }
    // The manager that reaches the stand-in, to go back to after a stall.
    void setStandinNetwork(QNetworkAccessManager *manager) { m_standinNetwork = manager; }

    // A backend that accepts every connection and never answers, or the stand-in again.
    Q_INVOKABLE bool stallBackend(bool stall)
    {
        if (!stall) {
            BrotelaAPI::setNetworkAccessManagerFactory([this] { return m_standinNetwork; });
            return true;
        }
        if (!m_silent.isListening()) {
            if (!m_silent.listen(QHostAddress::LocalHost))
                return false;
            // Kept open and unread until the test is over.
            connect(&m_silent, &QTcpServer::newConnection, this, [this] {
                while (QTcpSocket *socket = m_silent.nextPendingConnection())
                    socket->setParent(&m_silent);
            });
            m_silentNetwork = std::make_unique<StandinNetworkAccessManager>(m_silent.serverPort());
        }
        BrotelaAPI::setNetworkAccessManagerFactory([this] { return m_silentNetwork.get(); });
        return true;
    }

    // A photo kept by a failed send, as the scan screen leaves it; refused when the service
    // turned it down.
    Q_INVOKABLE void addPending(const QString &province, bool refused)
    {
        QImage image(360, 450, QImage::Format_RGB32);
        image.fill(QColor(30, 160, 70));
        PendingDiagnosis entry;
        entry.organ = QStringLiteral("leaf");
        entry.province = province;
        entry.upload = encodeJpeg(image);
        entry.imageData = entry.upload;
        entry.refused = refused;
        entry.failure = refused ? QStringLiteral("Foto demasiado oscura.")
                                : QStringLiteral("Sin conexión. Se enviará cuando vuelva la señal.");
        m_state->pending()->keep(entry);
    }
    Q_INVOKABLE void clearPending()
    {
        for (const PendingDiagnosis &entry : m_state->pending()->entries())
            m_state->pending()->remove(entry.id);
    }
    Q_INVOKABLE int pendingCount() const { return m_state->pendingCount(); }
    Q_INVOKABLE int historyCount() const { return int(m_state->history().size()); }
    Q_INVOKABLE QString newestProvince() const
    {
        return m_state->history().isEmpty() ? QString() : m_state->history().constFirst().province;
    }

    // The stored language, or undefined when there is none.
    Q_INVOKABLE QVariant storedLanguage() const
    {
        const auto stored = m_store.string(QStringLiteral("appLanguage"));
        return stored ? QVariant(*stored) : QVariant();
    }

    // The camera answer the next scan screen finds.
    Q_INVOKABLE void allowCamera(bool allowed)
    {
        m_services.permissions.set(Permissions::Resource::Camera,
                                   allowed ? Permissions::Status::AuthorizedWhenInUse : Permissions::Status::Denied);
    }
    // Where the fake camera was last asked to focus, as fractions of the picture; (-1, -1) for
    // nowhere.
    Q_INVOKABLE QPointF cameraFocus() const
    {
        return m_services.cameraLog->state().focus.value_or(QPointF(-1, -1));
    }
    // Whether the fake camera's session runs, and how often it was asked for a call.
    Q_INVOKABLE bool cameraRunning() const { return m_services.cameraLog->state().running; }
    Q_INVOKABLE int cameraCalls(const QString &call) const { return m_services.cameraLog->count(call); }
    // A landscape JPEG on disk, as the photo picker hands one over.
    Q_INVOKABLE QUrl photoFile(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(30, 200, 60));
        const QString path = m_files.filePath(QStringLiteral("photo-%1x%2.jpg").arg(width).arg(height));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(encodeJpeg(image)) <= 0)
            return {};
        return QUrl::fromLocalFile(path);
    }

signals:
    void locationRequestsChanged();

private:
    MemorySettingsStore &m_store;
    CountingPermissions &m_permissions;
    DesktopPermissions &m_prompted;
    AppState *m_state = nullptr;
    TestServices &m_services;
    QTemporaryDir m_files;
    QNetworkAccessManager *m_standinNetwork = nullptr;
    QTcpServer m_silent;
    std::unique_ptr<StandinNetworkAccessManager> m_silentNetwork;
};

// Builds the services once the test engine exists and publishes them to QML.
class Setup : public QObject
{
    Q_OBJECT
public:
    // Made before the application object, as the app's entry does it.
    Setup()
    {
        DesktopRendering::useGreyscaleText();
        DesktopRendering::useAppFontSet();
    }

public slots:
    void qmlEngineAvailable(QQmlEngine *)
    {
        m_network = std::make_unique<StandinNetworkAccessManager>(m_standin.listen(0));
        BrotelaAPI::setSettingsStore(&m_store);
        BrotelaAPI::setNetworkAccessManagerFactory([this] { return m_network.get(); });
        m_fixture.setStandinNetwork(m_network.get());
        m_state = std::make_unique<AppState>(&m_store);
        m_state->setLocationServices(&m_permissions, nullptr, {}, nullptr);
        m_fixture.setState(m_state.get());
        AppStateForeign::setInstance(m_state.get());
        // Not started: photos go only when a test taps "Enviar ahora".
        m_sender = std::make_unique<PendingSender>(m_state.get(), &m_services.reachability);
        PendingSenderForeign::setInstance(m_sender.get());
        DesktopPermissionsForeign::setInstance(&m_desktopPermissions);
        ServicesForeign::setInstance(m_services.services());
        AccessibilityForeign::setInstance(&m_accessibility);
        qmlRegisterSingletonInstance("BrotelaTest", 1, 0, "Fixture", &m_fixture);
        qmlRegisterSingletonInstance("BrotelaTest", 1, 0, "ResultFixtures", &m_resultFixtures);
    }

private:
    MemorySettingsStore m_store;
    CountingPermissions m_permissions;
    DesktopPermissions m_desktopPermissions{m_store};
    TestServices m_services;
    Fixture m_fixture{m_store, m_permissions, m_desktopPermissions, m_services};
    ResultFixtures m_resultFixtures;
    Accessibility m_accessibility{false};
    StandinServer m_standin;
    std::unique_ptr<StandinNetworkAccessManager> m_network;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<PendingSender> m_sender;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_uiqml, Setup)

#include "tst_uiqml.moc"

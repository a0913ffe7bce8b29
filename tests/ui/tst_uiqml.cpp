// Qt Quick tests of the app's views (tst_*.qml below tests/ui), over one AppState on an in-memory store
// whose location requests are counted by the Fixture singleton, with the backend client talking
// to the stand-in in process.

#include "accessibility.h"
#include "accessibletree.h"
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
#include "reroutingnetworkaccessmanager.h"
#include "standinnetworkaccessmanager.h"
#include "standinserver.h"
#include "testjpeg.h"
#include "testservices.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QColor>
#include <QDir>
#include <QFile>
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
    // A chat of count messages, the farmer's and the assistant's in turn, every one answered.
    Q_INVOKABLE void fillChat(int count)
    {
        QList<ChatMessage> chat;
        for (int i = 0; i < count; ++i) {
            ChatMessage message;
            message.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
            message.content = QStringLiteral("Mensaje %1 de la conversación.").arg(i);
            chat.append(message);
        }
        m_state->setChat(chat);
    }
    // Where the backend client goes: "standin", "silent" (a server that takes the request and
    // never answers) or "refusing" (a port where nothing listens). Going back to the stand-in
    // drops whatever the silent one still holds, so no request outlives the test.
    Q_INVOKABLE void setBackend(const QString &mode)
    {
        if (mode == QLatin1String("standin")) {
            BrotelaAPI::setNetworkAccessManagerFactory([manager = m_standinManager] { return manager; });
            while (QTcpSocket *socket = m_silent.nextPendingConnection())
                socket->abort();
            return;
        }
        if (!m_silent.isListening())
            m_silent.listen(QHostAddress::LocalHost);
        if (m_refusing.state() != QAbstractSocket::BoundState)
            m_refusing.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress);
        QUrl target(QStringLiteral("http://127.0.0.1"));
        target.setPort(mode == QLatin1String("silent") ? m_silent.serverPort() : m_refusing.localPort());
        m_rerouting.setTarget(target);
        BrotelaAPI::setNetworkAccessManagerFactory([this] { return &m_rerouting; });
    }
    void setStandinManager(QNetworkAccessManager *manager) { m_standinManager = manager; }
    // A request the in-app prompt answers, as the camera or the location would make it; an
    // earlier test's answer is forgotten, so the prompt always shows.
    Q_INVOKABLE void askForLocation()
    {
        m_store.remove(DesktopPermissions::storeKey(Permissions::Resource::Location));
        m_prompted.request(Permissions::Resource::Location);
    }
    // History entries as the scan flow leaves them, newest first; photo makes a real JPEG.
    Q_INVOKABLE void clearHistory()
    {
        for (const DiagnosisRecord &record : m_state->history())
            m_state->markSeen(record.id);
        m_state->setHistory({});
        m_state->setFollowUpDone({});
    }
    // An older entry at the end of the history, made that many days ago at this hour.
    Q_INVOKABLE void addRecordDaysAgo(const QString &condition, const QString &organ, int days)
    {
        DiagnosisRecord record;
        record.diagnosis.conditionDetected = condition;
        record.diagnosis.cropDetected = QStringLiteral("Cacao");
        record.organ = organ;
        record.province = m_state->province();
        record.date = Instant::fromDateTime(QDateTime::currentDateTime().addDays(-days));
        m_state->setHistory(m_state->history() << record);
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
    // A backend that accepts every connection and never answers, or the stand-in again.
    Q_INVOKABLE bool stallBackend(bool stall)
    {
        setBackend(stall ? QStringLiteral("silent") : QStringLiteral("standin"));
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

    // The desktop's pictures folder for this run (see Setup), with its photos and folders.
    Q_INVOKABLE QUrl picturesFolder() const { return QUrl::fromLocalFile(m_pictures.path()); }
    // The colour at the middle of an image a view model holds.
    Q_INVOKABLE QColor centreColour(const QVariant &image) const
    {
        const QImage picture = qvariant_cast<QImage>(image);
        return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
    }

    // Makes the pictures folder and points the desktop's user folders at it, as a farmer's
    // desktop does; before the first picker reads where pictures live.
    void makePicturesFolder()
    {
        const QDir pictures(m_pictures.path());
        const auto photo = [&](const QString &name, QColor colour, int daysAgo) {
            QImage image(800, 600, QImage::Format_RGB32);
            image.fill(colour);
            writeFile(pictures.filePath(name), encodeJpeg(image), daysAgo);
        };
        photo(QStringLiteral("vieja.jpg"), QColor(200, 40, 40), 2);
        photo(QStringLiteral("nueva.jpg"), QColor(40, 180, 60), 1);
        writeFile(pictures.filePath(QStringLiteral("notas.txt")), "no es una foto", 0);
        pictures.mkpath(QStringLiteral("Tarjeta"));
        photo(QStringLiteral("Tarjeta/cacao.jpg"), QColor(40, 60, 200), 0);
        pictures.mkpath(QStringLiteral("Vacía"));
        pictures.mkpath(QStringLiteral("Rotas"));
        writeFile(pictures.filePath(QStringLiteral("Rotas/rota.jpg")), QByteArray(2048, 'x'), 0);

        const QDir config(m_config.path());
        QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(pictures.path()) + "\"\n");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }

signals:
    void locationRequestsChanged();

private:
    static void writeFile(const QString &path, const QByteArray &bytes, int daysAgo)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            qFatal("cannot write %s", qPrintable(path));
        file.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo), QFileDevice::FileModificationTime);
    }

    MemorySettingsStore &m_store;
    CountingPermissions &m_permissions;
    DesktopPermissions &m_prompted;
    AppState *m_state = nullptr;
    TestServices &m_services;
    QTemporaryDir m_files;
    QNetworkAccessManager *m_standinManager = nullptr;
    ReroutingNetworkAccessManager m_rerouting{QUrl()};
    QTcpServer m_silent;
    QTcpSocket m_refusing;
    QTemporaryDir m_pictures;
    QTemporaryDir m_config;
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
        m_fixture.makePicturesFolder();
    }

public slots:
    void qmlEngineAvailable(QQmlEngine *)
    {
        m_network = std::make_unique<StandinNetworkAccessManager>(m_standin.listen(0));
        BrotelaAPI::setSettingsStore(&m_store);
        BrotelaAPI::setNetworkAccessManagerFactory([this] { return m_network.get(); });
        m_fixture.setStandinManager(m_network.get());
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
        qmlRegisterSingletonInstance("BrotelaTest", 1, 0, "AccessibleTree", &m_accessibleTree);
    }

private:
    MemorySettingsStore m_store;
    CountingPermissions m_permissions;
    DesktopPermissions m_desktopPermissions{m_store};
    TestServices m_services;
    Fixture m_fixture{m_store, m_permissions, m_desktopPermissions, m_services};
    ResultFixtures m_resultFixtures;
    AccessibleTree m_accessibleTree;
    Accessibility m_accessibility{false};
    StandinServer m_standin;
    std::unique_ptr<StandinNetworkAccessManager> m_network;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<PendingSender> m_sender;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_uiqml, Setup)

#include "tst_uiqml.moc"

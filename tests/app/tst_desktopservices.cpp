#include "camerabackend.h"
#include "desktopservices.h"
#include "memorysettingsstore.h"
#include "networkreachability.h"
#include "permissions.h"
#include "qtcamerabackend.h"
#include "speechservice.h"
#include "stillimagecamerabackend.h"

#include <QFile>
#include <QNetworkInformation>
#include <QTest>

// The real services as the app entry builds them: its settings reach the parts they choose.
class TestDesktopServices : public QObject
{
    Q_OBJECT
private slots:
    void cameraFollowsTheSetting_data()
    {
        QTest::addColumn<QString>("cameraImage");
        QTest::addColumn<bool>("stillImage");
        QTest::newRow("no picture: the real cameras") << QString() << false;
        QTest::newRow("a picture in place of a camera") << QStringLiteral("/tmp/leaf.jpg") << true;
    }

    void cameraFollowsTheSetting()
    {
        QFETCH(QString, cameraImage);
        QFETCH(bool, stillImage);
        MemorySettingsStore store;
        DesktopServices services(store, DesktopServices::Settings{.cameraImage = cameraImage});
        // Every scan screen gets a camera of its own.
        const auto first = services.services()->makeCameraBackend();
        const auto second = services.services()->makeCameraBackend();
        QVERIFY(first && second && first != second);
        QCOMPARE(qobject_cast<StillImageCameraBackend *>(first.get()) != nullptr, stillImage);
        QCOMPARE(qobject_cast<QtCameraBackend *>(first.get()) != nullptr, !stillImage);
    }

    void permissionsAreTheStoredOnes()
    {
        MemorySettingsStore store;
        store.setString(DesktopPermissions::storeKey(Permissions::Resource::Camera), QStringLiteral("Denied"));
        DesktopServices services(store, {});
        QCOMPARE(services.services()->permissions(), services.permissions());
        QCOMPARE(services.services()->permissions()->status(Permissions::Resource::Camera), Permissions::Status::Denied);
    }

    void reachabilityIsThePlatformsUnlessGiven()
    {
        MemorySettingsStore store;
        DesktopServices platform(store, {});
        QVERIFY(qobject_cast<NetworkReachability *>(platform.services()->reachability()));

        // A tool that shows the app offline hands its own.
        struct Down final : Reachability
        {
            [[nodiscard]] Status status() const override { return Status::Offline; }
        } down;
        DesktopServices given(store, DesktopServices::Settings{.cameraImage = {}, .reachability = &down});
        QCOMPARE(given.services()->reachability(), &down);
    }

    // Dictation's PocketSphinx (and BLAS, LAPACK, the Fortran run-time) is opened by the first
    // dictation: the services and a screen's speech service are made without it.
    void dictationLibrariesWaitForTheFirstDictation()
    {
        MemorySettingsStore store;
        DesktopServices services(store, {});
        const auto speech = services.services()->makeSpeechService();
        QVERIFY(speech);
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(!mapped.contains("libpocketsphinx"));
        QVERIFY(!mapped.contains("libsphinxbase"));
        QVERIFY(!mapped.contains("liblapack"));
    }

    // The platform's network information loads plugins and libraries of its own: not while the
    // services are built (before the first frame), only when the entry asks, and then for real.
    void theNetworkIsWatchedOnlyWhenAsked()
    {
        MemorySettingsStore store;
        struct Down final : Reachability
        {
            [[nodiscard]] Status status() const override { return Status::Offline; }
        } down;
        DesktopServices given(store, DesktopServices::Settings{.cameraImage = {}, .reachability = &down});
        given.watchNetwork();
        QCOMPARE(QNetworkInformation::instance(), nullptr);

        DesktopServices platform(store, {});
        QCOMPARE(platform.services()->reachability()->status(), Reachability::Status::Unknown);
        QCOMPARE(QNetworkInformation::instance(), nullptr);
        platform.watchNetwork();
        QCOMPARE(QNetworkInformation::instance() != nullptr, !QNetworkInformation::availableBackends().isEmpty());
        platform.watchNetwork();
        QCOMPARE(QNetworkInformation::instance() != nullptr, !QNetworkInformation::availableBackends().isEmpty());
    }
};

QTEST_MAIN(TestDesktopServices)
#include "tst_desktopservices.moc"

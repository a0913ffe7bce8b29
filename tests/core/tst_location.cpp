#include "appstate.h"
#include "desktoppermissions.h"
#include "geocoder.h"
#include "locationprovider.h"
#include "memorysettingsstore.h"
#include "weatherprovider.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QGeoPositionInfoSource>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray sentence(const QByteArray &body, bool validChecksum = true)
{
    char checksum = 0;
    for (char c : body)
        checksum ^= c;
    if (!validChecksum)
        checksum ^= 0x5a;
    return '$' + body + '*' + QByteArray::number(uchar(checksum), 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// Two seconds of fixes at one place, written as a receiver writes them.
QByteArray nmeaLog(const QByteArray &latitude, const QByteArray &longitude, bool validChecksums = true)
{
    QByteArray log;
    for (const QByteArray &time : {QByteArray("120000.00"), QByteArray("120001.00")}) {
        log += sentence("GPGGA," + time + ',' + latitude + ",N," + longitude + ",E,1,07,1.1,12.0,M,14.8,M,,", validChecksums);
        log += sentence("GPRMC," + time + ",A," + latitude + ",N," + longitude + ",E,0.0,0.0,020624,,,A", validChecksums);
    }
    return log;
}

// A recorded fix in Malabo, compiled into this suite.
const QString malaboLog = QStringLiteral(":/brotela/malabo.nmea");

// Notes where it was asked and answers 24 °C, overcast, from the event loop.
class RecordingWeather : public WeatherProvider
{
public:
    QList<QGeoCoordinate> asked;

    QCoro::Task<CurrentWeather> weather(double lat, double lon) override
    {
        asked.append(QGeoCoordinate(lat, lon));
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return CurrentWeather{24.4, 3};
    }
};

} // namespace

class TestLocation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void bundledLogGivesAFixInMalabo();
    void everyRequestGetsItsOwnAnswer();
    void brokenLogFails_data();
    void brokenLogFails();
    void desktopReplaysTheLogItIsGiven();
    void withoutPlatformSourceRequestsFail();
    void withoutPlatformSourceKeepsTheFarmersProvince();
    void desktopLayersTogether();

private:
    QString writeLog(const QString &name, const QByteArray &content);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLocation::initTestCase()
{
    // Qt Positioning hides its real plugins (nmea among them) from programs run by QtTest, which
    // it recognises by this variable; these tests are about the real replay. It is read once, at
    // the first use of a position source.
    qunsetenv("QT_QTESTLIB_RUNNING");
    QVERIFY(QGeoPositionInfoSource::availableSources().contains(QStringLiteral("nmea")));
}

void TestLocation::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestLocation::writeLog(const QString &name, const QByteArray &content)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

void TestLocation::bundledLogGivesAFixInMalabo()
{
    std::unique_ptr<LocationProvider> provider(
        PositioningLocationProvider::replaying(malaboLog));
    QSignalSpy fixes(provider.get(), &LocationProvider::locationsUpdated);
    QSignalSpy failures(provider.get(), &LocationProvider::failed);

    provider->requestLocation();
    QCOMPARE(fixes.count(), 0); // never from inside the call
    QVERIFY(fixes.wait());
    QCOMPARE(failures.count(), 0);

    const auto locations = fixes.at(0).at(0).value<QList<QGeoCoordinate>>();
    QCOMPARE(locations.size(), 1);
    QVERIFY(locations.last().distanceTo(QGeoCoordinate(3.7523, 8.7741)) < 2000);

    // The whole desktop chain: the replayed fix geocodes to the town.
    OfflineGeocoder geocoder;
    const QList<Placemark> placemarks = QCoro::waitFor(geocoder.reverseGeocode(locations.last()));
    QCOMPARE(placemarks.size(), 1);
    QCOMPARE(placemarks.first().locality, QStringLiteral("Malabo"));
    QCOMPARE(placemarks.first().administrativeArea, QStringLiteral("Bioko Norte"));
}

void TestLocation::everyRequestGetsItsOwnAnswer()
{
    std::unique_ptr<LocationProvider> provider(
        PositioningLocationProvider::replaying(malaboLog));
    QSignalSpy fixes(provider.get(), &LocationProvider::locationsUpdated);

    provider->requestLocation();
    provider->requestLocation();
    QTRY_COMPARE(fixes.count(), 2);
    // Long after the log has been played through, a new request replays it again.
    provider->requestLocation();
    QTRY_COMPARE(fixes.count(), 3);
    QVERIFY(!fixes.wait(300)); // one answer per request, no stream of updates
}

void TestLocation::brokenLogFails_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");

    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("bad checksums") << nmeaLog("0145.000", "00945.000", false) << true;
    QTest::newRow("no NMEA at all") << QByteArray("hello\r\n") << true;
}

void TestLocation::brokenLogFails()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);

    const QString path = exists ? writeLog(QStringLiteral("broken.nmea"), content) : m_dir->filePath(QStringLiteral("none.nmea"));
    QVERIFY(!path.isEmpty());
    std::unique_ptr<LocationProvider> provider(PositioningLocationProvider::replaying(path, 1500));
    QSignalSpy fixes(provider.get(), &LocationProvider::locationsUpdated);
    QSignalSpy failures(provider.get(), &LocationProvider::failed);

    provider->requestLocation();
    QCOMPARE(failures.count(), 0);
    QVERIFY(failures.wait(10000));
    QCOMPARE(fixes.count(), 0);
}

void TestLocation::desktopReplaysTheLogItIsGiven()
{
    // Bata: 1° 51.834' N, 9° 45.948' E
    const QString path = writeLog(QStringLiteral("bata.nmea"), nmeaLog("0151.834", "00945.948"));
    QVERIFY(!path.isEmpty());

    std::unique_ptr<LocationProvider> provider(PositioningLocationProvider::createForDesktop(path));
    QSignalSpy fixes(provider.get(), &LocationProvider::locationsUpdated);
    provider->requestLocation();
    QVERIFY(fixes.wait());
    const auto locations = fixes.at(0).at(0).value<QList<QGeoCoordinate>>();
    QVERIFY(locations.last().distanceTo(QGeoCoordinate(1.8639, 9.7658)) < 100);
}

void TestLocation::withoutPlatformSourceRequestsFail()
{
    if (PositioningLocationProvider::platformHasDefaultSource())
        QSKIP("this machine has a position source of its own");

    std::unique_ptr<LocationProvider> provider(PositioningLocationProvider::createForDesktop());
    QSignalSpy fixes(provider.get(), &LocationProvider::locationsUpdated);
    QSignalSpy failures(provider.get(), &LocationProvider::failed);
    provider->requestLocation();
    QCOMPARE(failures.count(), 0); // never from inside the call
    QVERIFY(failures.wait());
    QCOMPARE(fixes.count(), 0);
    // And again on the next request: a failure is not remembered.
    provider->requestLocation();
    QVERIFY(failures.wait());
    QCOMPARE(fixes.count(), 0);
}

void TestLocation::withoutPlatformSourceKeepsTheFarmersProvince()
{
    if (PositioningLocationProvider::platformHasDefaultSource())
        QSKIP("this machine has a position source of its own");

    // A farmer in Litoral who has allowed location, on a machine that cannot locate.
    MemorySettingsStore store;
    store.setString(QStringLiteral("province"), QStringLiteral("Litoral"));
    store.setString(DesktopPermissions::storeKey(Permissions::Resource::Location), QStringLiteral("AuthorizedWhenInUse"));
    DesktopPermissions permissions(store);
    std::unique_ptr<LocationProvider> location(PositioningLocationProvider::createForDesktop());
    RecordingWeather weather;
    AppState state(&store);
    state.setLocationServices(&permissions, location.get(), [] { return std::make_unique<OfflineGeocoder>(); },
                              &weather);
    state.requestLocation();

    QTRY_COMPARE(state.weatherText(), QStringLiteral("24°"));
    QVERIFY(!permissions.pending());
    // The weather of the province's own coordinates; no place, province or fix made up.
    QVERIFY(!weather.asked.isEmpty());
    for (const QGeoCoordinate &asked : std::as_const(weather.asked))
        QCOMPARE(asked, QGeoCoordinate(1.86, 9.77));
    QCOMPARE(state.province(), QStringLiteral("Litoral"));
    QCOMPARE(state.placeName(), QString());
    QCOMPARE(store.number(QStringLiteral("locLat")), 0.0);
    QCOMPARE(store.number(QStringLiteral("locLon")), 0.0);
}

void TestLocation::desktopLayersTogether()
{
    MemorySettingsStore store;
    DesktopPermissions permissions(store);
    std::unique_ptr<LocationProvider> location(
        PositioningLocationProvider::replaying(malaboLog));
    RecordingWeather weather;
    AppState state(&store);
    state.setLocationServices(&permissions, location.get(), [] { return std::make_unique<OfflineGeocoder>(); },
                              &weather);
    // Let the set-up callback pass first, as the app's start does before its first request.
    QCoreApplication::processEvents();

    state.requestLocation();
    QVERIFY(permissions.pending());
    permissions.allow();

    QTRY_COMPARE(state.weatherText(), QStringLiteral("24°"));
    QCOMPARE(state.placeName(), QStringLiteral("Malabo"));
    QCOMPARE(state.placeDetail(), QStringLiteral("Bioko Norte · Guinea Ecuatorial"));
    QCOMPARE(state.province(), QStringLiteral("Bioko Norte"));
    QCOMPARE(weather.asked.size(), 1);
    QVERIFY(weather.asked.first().distanceTo(QGeoCoordinate(3.7523, 8.7741)) < 2000);
    QCOMPARE(QGeoCoordinate(store.number(QStringLiteral("locLat")), store.number(QStringLiteral("locLon"))),
             weather.asked.first());

    // The answer was kept: the next start asks for a fix without a prompt.
    DesktopPermissions nextStart(store);
    QCOMPARE(nextStart.status(Permissions::Resource::Location), Permissions::Status::AuthorizedWhenInUse);
}

QTEST_GUILESS_MAIN(TestLocation)
#include "tst_location.moc"

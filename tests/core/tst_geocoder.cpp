/*
 * Checks the offline geocoder against known points in Equatorial Guinea, at sea and in
 * neighbouring countries. QtTest fills each table from a `_data` slot, then runs the slot of the
 * same name once per row, where QFETCH reads the columns back by name. The table tests and the
 * inland test call the synchronous lookup and read its optional placemark, while the last one goes
 * through the coroutine and needs a running event loop.
 */
#include "geocoder.h"

#include <QCoro/QCoroTask>
#include <QTest>

class TestGeocoder : public QObject
{
    Q_OBJECT
private slots:
    void townsResolveToTheirProvince_data();
    void townsResolveToTheirProvince();
    void nearestTownWithinRadius_data();
    void nearestTownWithinRadius();
    void inlandFarFromTownsGivesProvinceOnly();
    void outsideTheCountryGivesNothing_data();
    void outsideTheCountryGivesNothing();
    void answersFromTheEventLoop();
};

void TestGeocoder::townsResolveToTheirProvince_data()
{
    // QFETCH finds a column by this exact name and type, and the values of a row are streamed in
    // the order the columns are added.
    QTest::addColumn<QGeoCoordinate>("point");
    QTest::addColumn<QString>("locality");
    QTest::addColumn<QString>("district");
    QTest::addColumn<QString>("province");

    // The province coordinates the weather falls back to must land in their own province.
    QTest::newRow("Malabo") << QGeoCoordinate(3.75, 8.78) << "Malabo" << "Malabo" << "Bioko Norte";
    QTest::newRow("Luba") << QGeoCoordinate(3.45, 8.55) << "Luba" << "Luba" << "Bioko Sur";
    QTest::newRow("Bata") << QGeoCoordinate(1.86, 9.77) << "Bata" << "Bata" << "Litoral";
    QTest::newRow("Evinayong") << QGeoCoordinate(1.45, 10.57) << "Evinayong" << "Evinayong" << "Centro Sur";
    QTest::newRow("Ebebiyín") << QGeoCoordinate(2.15, 11.33) << "Ebebiyín" << "Ebebiyín" << "Kié-Ntem";
    QTest::newRow("Mongomo") << QGeoCoordinate(1.63, 11.32) << "Mongomo" << "Mongomo" << "Wele-Nzas";
    QTest::newRow("Ciudad de la Paz") << QGeoCoordinate(1.60, 10.85) << "Ciudad de la Paz" << "Ciudad de la Paz"
                                      << "Djibloho";
    QTest::newRow("San Antonio de Palé") << QGeoCoordinate(-1.42, 5.62) << "San Antonio de Palé"
                                         << "San Antonio de Palé" << "Annobón";
    // A village whose district is named after another town.
    QTest::newRow("Rebola") << QGeoCoordinate(3.718, 8.836) << "Rebola" << "Baney" << "Bioko Norte";
}

void TestGeocoder::townsResolveToTheirProvince()
{
    QFETCH(QGeoCoordinate, point);
    QFETCH(QString, locality);
    QFETCH(QString, district);
    QFETCH(QString, province);

    const auto placemark = OfflineGeocoder::lookup(point);
    // A failed QVERIFY returns from the test, so the lines below never dereference an empty
    // optional.
    QVERIFY(placemark);
    QCOMPARE(placemark->locality, locality);
    QCOMPARE(placemark->subAdministrativeArea, district);
    QCOMPARE(placemark->administrativeArea, province);
    QCOMPARE(placemark->country, QStringLiteral("Guinea Ecuatorial"));
}

void TestGeocoder::nearestTownWithinRadius_data()
{
    QTest::addColumn<double>("kilometres");
    QTest::addColumn<bool>("resolves");

    // Due west of Bata is open sea, so only the distance decides.
    QTest::newRow("1 km") << 1.0 << true;
    // This row and the next bracket the cut-off: a point 24 km out still gets the town, one 26 km
    // out gets nothing.
    QTest::newRow("24 km") << 24.0 << true;
    QTest::newRow("26 km") << 26.0 << false;
}

void TestGeocoder::nearestTownWithinRadius()
{
    QFETCH(double, kilometres);
    QFETCH(bool, resolves);

    const QGeoCoordinate bata(1.8639, 9.7658);
    // The distance is in metres and the azimuth in degrees clockwise from north, so 24 km becomes
    // 24000 m towards 270, due west.
    const auto placemark = OfflineGeocoder::lookup(bata.atDistanceAndAzimuth(kilometres * 1000, 270));
    QCOMPARE(placemark.has_value(), resolves);
    if (resolves)
        QCOMPARE(placemark->locality, QStringLiteral("Bata"));
}

void TestGeocoder::inlandFarFromTownsGivesProvinceOnly()
{
    // In the forest east of Cogo, 34 km from the nearest listed town.
    const auto placemark = OfflineGeocoder::lookup(QGeoCoordinate(1.25, 9.95));
    QVERIFY(placemark);
    // Beyond the town radius the names are absent, not empty strings, yet the province is still
    // answered.
    QCOMPARE(placemark->locality, std::nullopt);
    QCOMPARE(placemark->subAdministrativeArea, std::nullopt);
    QCOMPARE(placemark->administrativeArea, QStringLiteral("Litoral"));
    QCOMPARE(placemark->country, QStringLiteral("Guinea Ecuatorial"));
}

void TestGeocoder::outsideTheCountryGivesNothing_data()
{
    QTest::addColumn<QGeoCoordinate>("point");
    QTest::newRow("Gulf of Guinea between the islands") << QGeoCoordinate(2.0, 7.0);
    QTest::newRow("at sea south of Bioko") << QGeoCoordinate(3.0, 8.0);
    QTest::newRow("Douala") << QGeoCoordinate(4.05, 9.70);
    QTest::newRow("Libreville") << QGeoCoordinate(0.39, 9.45);
    // About 29 km east of the Mongomo point above, so just past the reach of that town.
    QTest::newRow("Oyem, Gabon") << QGeoCoordinate(1.60, 11.58);
    // A valid coordinate, unlike the next row, whose default-constructed point holds NaN for
    // latitude and longitude.
    QTest::newRow("zero, zero") << QGeoCoordinate(0, 0);
    QTest::newRow("invalid") << QGeoCoordinate();
}

void TestGeocoder::outsideTheCountryGivesNothing()
{
    QFETCH(QGeoCoordinate, point);
    QCOMPARE(OfflineGeocoder::lookup(point), std::nullopt);
}

void TestGeocoder::answersFromTheEventLoop()
{
    OfflineGeocoder geocoder;
    // Both requests are started before either is awaited, and the geocoder, declared first,
    // outlives the two tasks.
    auto malabo = geocoder.reverseGeocode(QGeoCoordinate(3.753, 8.779));
    auto atSea = geocoder.reverseGeocode(QGeoCoordinate(3.0, 8.0));
    // Nothing has run the event loop yet, so a task that is ready here would have answered inside
    // the call.
    QVERIFY(!malabo.isReady());
    QVERIFY(!atSea.isReady());

    // waitFor spins a nested event loop until the task finishes. No match comes back as an empty
    // list here, where lookup gives nullopt.
    const QList<Placemark> found = QCoro::waitFor(malabo);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().locality, QStringLiteral("Malabo"));
    QVERIFY(QCoro::waitFor(atSea).isEmpty());
}

QTEST_GUILESS_MAIN(TestGeocoder)
#include "tst_geocoder.moc"

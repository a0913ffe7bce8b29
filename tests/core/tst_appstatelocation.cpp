/*
 * Drives AppState from a request for the location to the weather text it ends up showing, with
 * scripted fakes for the fix, the geocoder and the weather, and a memory store under the settings
 * and permissions. With permission granted, a fix is stored, named by a newly made geocoder and
 * then used to ask for weather; a failed fix or a refused permission goes straight to the weather.
 * The fakes answer from the event loop, so the tests script them first, start the chain and then
 * wait on counters such as served. The closing tests leave the location out and check that kept
 * weather survives in the store when AppState or WeatherCache is built anew.
 */
#include "appstate.h"
#include "desktoppermissions.h"
#include "geocoder.h"
#include "locationprovider.h"
#include "memorysettingsstore.h"
#include "weathercache.h"
#include "weatherprovider.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <variant>

using namespace std::chrono_literals;

namespace {

// Answers each request with the next scripted fix or failure, from the event loop.
class FakeLocationProvider : public LocationProvider
{
    Q_OBJECT
public:
    // A fix, or nothing for a failure.
    QList<std::optional<QGeoCoordinate>> answers;
    // Counts calls, not answers, so a test can show that no fix was even asked for.
    int requests = 0;

    // Takes answers from the front of the script, so the n-th call gets the n-th entry.
    void requestLocation() override
    {
        ++requests;
        // A script that has run out counts as a failure, so a test that scripts no fix gets
        // failed() instead of taking from an empty list.
        const auto answer = answers.isEmpty() ? std::optional<QGeoCoordinate>() : answers.takeFirst();
        // The zero timer lets the caller return before any signal comes. The answer is captured by
        // value because the local is gone by then, and the context object cancels the call if the
        // provider is destroyed first.
        QTimer::singleShot(0, this, [this, answer] {
            if (answer)
                emit locationsUpdated({QGeoCoordinate(0.5, 0.5), *answer}); // the newest is the last
            else
                emit failed(QStringLiteral("no fix"));
        });
    }
};

// A type of its own lets the variant below hold a failure as a plain value, which can be copied
// into a test row and thrown later.
struct GeocoderFailure : std::runtime_error
{
    GeocoderFailure() : std::runtime_error("geocoder failed") { }
};

// One scripted answer: placemarks, or a failure.
using GeocoderAnswer = std::variant<QList<Placemark>, GeocoderFailure>;

// Holds one answer for its whole life. The factory in Rig::attach() makes a new one each time it
// is called, so successive answers come from Rig's list and not from here.
class FakeGeocoder : public Geocoder
{
public:
    explicit FakeGeocoder(GeocoderAnswer answer) : m_answer(std::move(answer)) { }

    // Ignores the coordinate: what is found depends on the script alone, so tests check the
    // coordinate through the store and the weather calls instead.
    QCoro::Task<QList<Placemark>> reverseGeocode(QGeoCoordinate) override
    {
        // Suspends even with the answer at hand, so that both a result and a failure reach the
        // caller in a later turn. m_answer is read after this point, so the geocoder has to
        // outlive the task.
        co_await QCoro::sleepFor(0ms);
        // Thrown inside the coroutine, the exception is held by the task and comes out where the
        // caller awaits it.
        if (std::holds_alternative<GeocoderFailure>(m_answer))
            throw std::get<GeocoderFailure>(m_answer);
        co_return std::get<QList<Placemark>>(m_answer);
    }

private:
    GeocoderAnswer m_answer;
};

// The coordinates of one request. Its position in FakeWeather::calls is the number that release()
// takes.
struct WeatherCall
{
    double lat;
    double lon;
};

// Serves scripted weather from the event loop. While held, each call waits until release(n)
// lets the n-th call (0-based) finish, so tests can choose the order in which answers land.
class FakeWeather : public QObject, public WeatherProvider
{
    Q_OBJECT
public:
    // A weather, or nothing for a failure; past the end, 25 °C and code 0.
    QList<std::optional<CurrentWeather>> answers;
    // Grows when a request starts, while served grows when it ends, so a larger size here means
    // requests still on their way.
    QList<WeatherCall> calls;
    // Read once by each call as it starts. Switching it later neither frees a waiting call nor
    // stops one already past this choice.
    bool hold = false;
    // Failures count too, so a test can wait on this number for either kind of answer.
    int served = 0;

    QCoro::Task<CurrentWeather> weather(double lat, double lon) override
    {
        // Taken before the append, so the first call is 0. It also picks the answer, which ties
        // answers to the order of asking and not to the order of release.
        const int index = int(calls.size());
        calls.append({lat, lon});
        const auto answer = index < answers.size() ? answers.at(index) : CurrentWeather{25, 0};
        if (hold) {
            // A release wakes every held call, and those with another index go back to waiting.
            // With calls 0 and 1 held, release(1) ends call 1 and leaves call 0 where it was.
            while (co_await qCoro(this, &FakeWeather::released) != index) { }
        } else {
            co_await QCoro::sleepFor(0ms);
        }
        // Counted before the result goes back: the caller's continuation runs in this same turn.
        ++served;
        // Comes after the count, so waiting for served to rise works for a failing call as well.
        if (!answer)
            throw std::runtime_error("weather failed");
        co_return *answer;
    }

    // Nothing remembers a release, so one sent before its call is waiting is lost. Tests first
    // wait until calls.size() shows that the call has begun.
    void release(int index) { emit released(index); }

signals:
    void released(int index);
};

// The arguments run from the narrowest area to the widest. An absent part is nullopt, which is not
// the same as an empty string; the "empty area is no area" row depends on that difference.
Placemark placemark(std::optional<QString> locality, std::optional<QString> subArea, std::optional<QString> area,
                    std::optional<QString> country)
{
    return Placemark{std::move(locality), std::move(subArea), std::move(area), std::move(country)};
}

// A state with fake services; attach() hands them over as the app's start-up does.
struct Rig
{
    // The members are already built when this body runs, so the status reaches the store after
    // permissions and state exist. That works as long as the status is looked up when needed and
    // not read once at construction.
    explicit Rig(std::optional<Permissions::Status> storedPermission = std::nullopt)
    {
        if (storedPermission) {
            // The status is stored as its enum key, so Status::Denied becomes "Denied", the same
            // text keptWeatherAtStart() writes by hand. Without a status the key stays unset,
            // which is what leads to the prompt in answerAtPrompt().
            store.setString(DesktopPermissions::storeKey(Permissions::Resource::Location),
                            QString::fromLatin1(QMetaEnum::fromType<Permissions::Status>().valueToKey(int(*storedPermission))));
        }
    }

    // With permission granted this already asks for a fix, so answers and starting values have to
    // be in place before the call.
    void attach()
    {
        // The state gets pointers to members and a factory that captures this Rig, so none of them
        // may go away while the state still uses them.
        state.setLocationServices(&permissions, &location,
                                  [this]() -> std::unique_ptr<Geocoder> {
                                      // Counted when made, so a value of 0 shows that the chain
                                      // never reached the geocoder. An empty script gives a
                                      // geocoder that finds no placemark, not one that fails.
                                      ++geocodersMade;
                                      return std::make_unique<FakeGeocoder>(
                                          geocoderAnswers.isEmpty() ? GeocoderAnswer(QList<Placemark>())
                                                                    : geocoderAnswers.takeFirst());
                                  },
                                  &weather);
    }

    // The order of these members matters. The store comes first because permissions and state are
    // built on it, and state comes last so that it is destroyed before the fakes it points to.
    MemorySettingsStore store;
    DesktopPermissions permissions{store};
    FakeLocationProvider location;
    FakeWeather weather;
    QList<GeocoderAnswer> geocoderAnswers;
    int geocodersMade = 0;
    AppState state{&store};
};

} // namespace

// Qt Test runs a slot once for each row of its _data partner. Every run builds its own store and
// state, so rows and tests can't affect each other and may run alone.
class TestAppStateLocation : public QObject
{
    Q_OBJECT
private slots:
    void fixUpdatesPlaceProvinceAndWeather_data();
    void fixUpdatesPlaceProvinceAndWeather();
    void geocoderWithoutAnswerKeepsPlaceButRefreshesWeather_data();
    void geocoderWithoutAnswerKeepsPlaceButRefreshesWeather();
    void locationFailureRefreshesWeather();
    void emptyFixListDoesNothing();
    void refusedPermissionRefreshesAtOnce_data();
    void refusedPermissionRefreshesAtOnce();
    void weatherTexts_data();
    void weatherTexts();
    void weatherFailureKeepsTexts();
    void answerAtPrompt_data();
    void answerAtPrompt();
    void grantedAtStartAsksForTwoFixes();
    void onePlaceIsAskedOnceAtATime();
    void answerForAPlaceLeftBehindIsKeptNotShown();
    void provinceChosenShowsItsKeptWeatherAtOnce();
    void keptWeatherAtStart_data();
    void keptWeatherAtStart();
    void keptWeatherRoundTrip();
};

// The rows fit these rules: the name is the locality, else the district, else the area; the detail
// joins area and country, leaving out a part equal to the name; and a field with nothing to show
// keeps its old value. The province changes only when the area matches a known one.
void TestAppStateLocation::fixUpdatesPlaceProvinceAndWeather_data()
{
    QTest::addColumn<Placemark>("found");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("province");

    const QString gq = QStringLiteral("Guinea Ecuatorial");
    // Before the fix: place "Finca vieja", detail "Detalle viejo", province "Wele-Nzas".
    QTest::newRow("Malabo") << placemark(u"Malabo"_qs, std::nullopt, u"Bioko Norte"_qs, gq) << "Malabo"
                            << "Bioko Norte · Guinea Ecuatorial" << "Bioko Norte";
    // The area has become the name, so it drops out of the detail and the country stands alone.
    QTest::newRow("area only, equal to the name")
        << placemark(std::nullopt, std::nullopt, u"Litoral"_qs, gq) << "Litoral" << "Guinea Ecuatorial" << "Litoral";
    // Here the province name lies within the area: "Provincia de Centro Sur" contains "Centro
    // Sur". The next row has it the other way round, with "bioko" inside "Bioko Norte".
    QTest::newRow("district when no locality")
        << placemark(std::nullopt, u"Niefang"_qs, u"Provincia de Centro Sur"_qs, gq) << "Niefang"
        << "Provincia de Centro Sur · Guinea Ecuatorial" << "Centro Sur";
    QTest::newRow("area within a province name")
        << placemark(u"Luba"_qs, std::nullopt, u"bioko"_qs, gq) << "Luba" << "bioko · Guinea Ecuatorial"
        << "Bioko Norte";
    // "Kie-Ntem" is not taken for "Kié-Ntem", so the province stays as it was, while the detail
    // still shows the area as found.
    QTest::newRow("accents count") << placemark(u"Ebebiyín"_qs, std::nullopt, u"Kie-Ntem"_qs, gq) << "Ebebiyín"
                                   << "Kie-Ntem · Guinea Ecuatorial" << "Wele-Nzas";
    QTest::newRow("case does not") << placemark(u"Mongomo"_qs, std::nullopt, u"WELE-NZAS"_qs, std::nullopt)
                                   << "Mongomo" << "WELE-NZAS" << "Wele-Nzas";
    QTest::newRow("only a country") << placemark(std::nullopt, std::nullopt, std::nullopt, gq) << "Finca vieja"
                                    << "Guinea Ecuatorial" << "Wele-Nzas";
    QTest::newRow("nothing at all") << placemark(std::nullopt, std::nullopt, std::nullopt, std::nullopt)
                                    << "Finca vieja" << "Detalle viejo" << "Wele-Nzas";
    // QString() makes an optional that holds an empty string. As an empty string lies within any
    // text, it would match a province name if it were compared like the others.
    QTest::newRow("empty area is no area") << placemark(u"Riaba"_qs, std::nullopt, QString(), gq) << "Riaba"
                                           << "Guinea Ecuatorial" << "Wele-Nzas";
    // There is no area and the country is already the name, so the detail would be empty and the
    // old one stays.
    QTest::newRow("country equal to the name")
        << placemark(gq, std::nullopt, std::nullopt, gq) << "Guinea Ecuatorial" << "Detalle viejo" << "Wele-Nzas";
}

void TestAppStateLocation::fixUpdatesPlaceProvinceAndWeather()
{
    QFETCH(Placemark, found);
    QFETCH(QString, name);
    QFETCH(QString, detail);
    QFETCH(QString, province);

    Rig rig(Permissions::Status::AuthorizedWhenInUse);
    rig.state.setPlaceName(QStringLiteral("Finca vieja"));
    rig.state.setPlaceDetail(QStringLiteral("Detalle viejo"));
    rig.state.setProvince(QStringLiteral("Wele-Nzas"));
    rig.location.answers = {QGeoCoordinate(3.7523, 8.7741)};
    // The second placemark names another place and province, so the checks fail if anything but
    // the first one is used.
    rig.geocoderAnswers = {QList<Placemark>{found, placemark(u"Otro"_qs, {}, u"Annobón"_qs, {})}};
    // 26.5 is shown as 27° and code 3 as a plain cloud, which the last two checks expect.
    rig.weather.answers = {CurrentWeather{26.5, 3}};

    // No request: attaching the services runs the permission callback, which asks for a fix.
    rig.attach();
    // The weather is the last step of the chain, and the caller takes it up in the turn that
    // raises served. Once this passes, the place fields are set as well and need no waiting.
    QTRY_COMPARE(rig.weather.served, 1);

    QCOMPARE(rig.location.requests, 1);
    QCOMPARE(rig.geocodersMade, 1);
    // The fake sends (0.5, 0.5) ahead of the scripted fix, so this value also shows that the last
    // coordinate of the list was taken.
    QCOMPARE(rig.store.number(QStringLiteral("locLat")), 3.7523);
    QCOMPARE(rig.store.number(QStringLiteral("locLon")), 8.7741);
    QCOMPARE(rig.weather.calls.at(0).lat, 3.7523);
    QCOMPARE(rig.weather.calls.at(0).lon, 8.7741);

    QCOMPARE(rig.state.placeName(), name);
    QCOMPARE(rig.state.placeDetail(), detail);
    QCOMPARE(rig.state.province(), province);
    // The place fields went through their setters, so they are stored too.
    QCOMPARE(rig.store.string(QStringLiteral("placeName")), name);
    QCOMPARE(rig.store.string(QStringLiteral("province")), province);
    QCOMPARE(rig.state.weatherText(), QStringLiteral("27°"));
    QCOMPARE(rig.state.weatherIcon(), QStringLiteral("cloud.fill"));
}

// A geocoder that throws and one that finds nothing must lead to the same end, so the rows share
// one set of checks.
void TestAppStateLocation::geocoderWithoutAnswerKeepsPlaceButRefreshesWeather_data()
{
    QTest::addColumn<GeocoderAnswer>("answer");
    QTest::newRow("failure") << GeocoderAnswer(GeocoderFailure());
    QTest::newRow("no placemark") << GeocoderAnswer(QList<Placemark>());
}

// Uses AuthorizedAlways where the previous test uses AuthorizedWhenInUse: either status has to
// start the request for a fix.
void TestAppStateLocation::geocoderWithoutAnswerKeepsPlaceButRefreshesWeather()
{
    QFETCH(GeocoderAnswer, answer);

    Rig rig(Permissions::Status::AuthorizedAlways);
    rig.state.setPlaceName(QStringLiteral("Bata"));
    rig.state.setPlaceDetail(QStringLiteral("Litoral · Guinea Ecuatorial"));
    rig.state.setProvince(QStringLiteral("Litoral"));
    // Set apart from (1.86, 9.77), the point used for Litoral itself, so the latitude asked for
    // tells the fix from the province.
    rig.location.answers = {QGeoCoordinate(1.45, 10.57)};
    rig.geocoderAnswers = {answer};
    rig.weather.answers = {CurrentWeather{21.2, 61}};
    rig.attach();
    QTRY_COMPARE(rig.weather.served, 1);

    QCOMPARE(rig.state.placeName(), QStringLiteral("Bata"));
    QCOMPARE(rig.state.placeDetail(), QStringLiteral("Litoral · Guinea Ecuatorial"));
    QCOMPARE(rig.state.province(), QStringLiteral("Litoral"));
    // The weather is for the new fix, not for the province.
    QCOMPARE(rig.weather.calls.at(0).lat, 1.45);
    QCOMPARE(rig.weather.calls.at(0).lon, 10.57);
    QCOMPARE(rig.state.weatherText(), QStringLiteral("21°"));
    QCOMPARE(rig.state.weatherIcon(), QStringLiteral("cloud.rain.fill"));
}

// A fix that fails ends the location part of the chain: no geocoder is made, and the weather is
// asked for at the fix stored earlier.
void TestAppStateLocation::locationFailureRefreshesWeather()
{
    Rig rig(Permissions::Status::AuthorizedWhenInUse);
    rig.store.setNumber(QStringLiteral("locLat"), 2.15);
    rig.store.setNumber(QStringLiteral("locLon"), 11.33);
    rig.state.setPlaceName(QStringLiteral("Ebebiyín"));
    // One scripted failure. The 25° expected below is the fake weather's own default, as no
    // weather is scripted.
    rig.location.answers = {std::nullopt};
    rig.attach();
    QTRY_COMPARE(rig.weather.served, 1);

    QCOMPARE(rig.geocodersMade, 0);
    QCOMPARE(rig.weather.calls.at(0).lat, 2.15);
    QCOMPARE(rig.weather.calls.at(0).lon, 11.33);
    QCOMPARE(rig.state.placeName(), QStringLiteral("Ebebiyín"));
    QCOMPARE(rig.state.weatherText(), QStringLiteral("25°"));
}

void TestAppStateLocation::emptyFixListDoesNothing()
{
    // With permission denied, attaching asks for neither a fix nor weather, so the empty list
    // below is the first thing the state has to handle.
    Rig rig(Permissions::Status::Denied);
    rig.attach();
    // Taken after attach(), so that anything written during set-up is part of the baseline.
    const int writes = rig.store.writeCount();
    // Sent straight from the provider's signal, past the fake's script, which can't produce an
    // empty list. There is no last coordinate to take here, so nothing may be stored or looked up.
    emit rig.location.locationsUpdated({});
    // A later refresh shows the queue has been worked through.
    rig.state.requestLocation();
    QTRY_COMPARE(rig.weather.served, 1);
    QCOMPARE(rig.geocodersMade, 0);
    // Nothing but the weather that came is kept.
    QCOMPARE(rig.store.writeCount() - rig.store.writeCount(QStringLiteral("weatherCache")), writes);
    // The one call belongs to requestLocation(); a second would mean that the empty list had
    // started a refresh too.
    QCOMPARE(rig.weather.calls.size(), 1);
}

// storedLat and storedLon are the fix in the store, with both 0 for none; lat and lon are where
// the weather must be asked for. A stored fix comes first, then the province's own point, then
// (3.75, 8.78) for a province that isn't known.
void TestAppStateLocation::refusedPermissionRefreshesAtOnce_data()
{
    QTest::addColumn<Permissions::Status>("permission");
    QTest::addColumn<QString>("province");
    QTest::addColumn<double>("storedLat");
    QTest::addColumn<double>("storedLon");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");

    using S = Permissions::Status;
    QTest::newRow("Annobón") << S::Denied << "Annobón" << 0.0 << 0.0 << -1.42 << 5.62;
    QTest::newRow("Kié-Ntem") << S::Denied << "Kié-Ntem" << 0.0 << 0.0 << 2.15 << 11.33;
    QTest::newRow("Djibloho, restricted") << S::Restricted << "Djibloho" << 0.0 << 0.0 << 1.60 << 10.85;
    QTest::newRow("unknown province") << S::Denied << "Provincia de Madrid" << 0.0 << 0.0 << 3.75 << 8.78;
    // The name has to match to the accent: "Annobon" gets the fallback (3.75, 8.78) and not
    // Annobón's (-1.42, 5.62).
    QTest::newRow("province without its accent") << S::Denied << "Annobon" << 0.0 << 0.0 << 3.75 << 8.78;
    QTest::newRow("stored fix beats the province") << S::Denied << "Annobón" << 1.86 << 9.77 << 1.86 << 9.77;
    // One zero is a real coordinate. Only latitude and longitude both at 0 stand for no fix, so
    // (0, 9) is used as it is and the province is passed over.
    QTest::newRow("fix on the equator") << S::Denied << "Annobón" << 0.0 << 9.0 << 0.0 << 9.0;
    QTest::newRow("fix on the meridian") << S::Restricted << "Annobón" << 3.0 << 0.0 << 3.0 << 0.0;
}

void TestAppStateLocation::refusedPermissionRefreshesAtOnce()
{
    QFETCH(Permissions::Status, permission);
    QFETCH(QString, province);
    QFETCH(double, storedLat);
    QFETCH(double, storedLon);
    QFETCH(double, lat);
    QFETCH(double, lon);

    Rig rig(permission);
    // Set before the weather service is attached, so the change can't start a refresh of its own
    // and upset the count of calls below.
    rig.state.setProvince(province);
    // Without a fix the keys are left unset instead of being written as zeros.
    if (storedLat != 0 || storedLon != 0) {
        rig.store.setNumber(QStringLiteral("locLat"), storedLat);
        rig.store.setNumber(QStringLiteral("locLon"), storedLon);
    }
    rig.attach();
    // Watches from after the set-up, so a count of 0 means that the request did not ask the user
    // again after a refusal.
    QSignalSpy prompt(&rig.permissions, &DesktopPermissions::pendingChanged);

    rig.state.requestLocation();
    QCOMPARE(rig.weather.calls.size(), 0); // returns at once; the refresh runs from the event loop
    QTRY_COMPARE(rig.weather.served, 1);
    QCOMPARE(rig.weather.calls.size(), 1); // the set-up callback added nothing
    QCOMPARE(rig.weather.calls.at(0).lat, lat);
    QCOMPARE(rig.weather.calls.at(0).lon, lon);
    QCOMPARE(rig.location.requests, 0);
    QCOMPARE(prompt.count(), 0);
    QCOMPARE(rig.state.weatherText(), QStringLiteral("25°"));
    QCOMPARE(rig.state.weatherIcon(), QStringLiteral("sun.max.fill"));
}

// Halves round away from zero, so 29.5 gives 30° and -0.5 gives -1°, and a result of zero has no
// minus sign. By these rows, codes up to 1 show the sun, 2 sun and cloud, 3 to 50 cloud, and from
// 51 on rain.
void TestAppStateLocation::weatherTexts_data()
{
    QTest::addColumn<double>("temp");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");

    QTest::newRow("29.5, clear") << 29.5 << 0 << "30°" << "sun.max.fill";
    QTest::newRow("-0.5, mainly clear") << -0.5 << 1 << "-1°" << "sun.max.fill";
    QTest::newRow("26.5, partly cloudy") << 26.5 << 2 << "27°" << "cloud.sun.fill";
    QTest::newRow("-3.2, overcast") << -3.2 << 3 << "-3°" << "cloud.fill";
    // -0.4 rounds to negative zero as a floating-point number; the text has to read "0°" and not
    // "-0°".
    QTest::newRow("-0.4, fog") << -0.4 << 45 << "0°" << "cloud.fill";
    QTest::newRow("24.49, code 50") << 24.49 << 50 << "24°" << "cloud.fill";
    QTest::newRow("drizzle") << 23.0 << 51 << "23°" << "cloud.rain.fill";
    QTest::newRow("rain") << 23.0 << 61 << "23°" << "cloud.rain.fill";
    QTest::newRow("showers") << 23.0 << 80 << "23°" << "cloud.rain.fill";
    QTest::newRow("thunderstorm") << 31.7 << 95 << "32°" << "cloud.rain.fill";
    QTest::newRow("negative code") << 28.0 << -1 << "28°" << "sun.max.fill";
    // Left as the previous refresh set them (12°, partly cloudy).
    QTest::newRow("not a number") << std::nan("") << 95 << "12°" << "cloud.sun.fill";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 95 << "12°" << "cloud.sun.fill";
    // 1e19 is above the largest signed 64-bit value, about 9.22e18, so it can't be turned into a
    // whole number of degrees. The answer is dropped entirely: the icon doesn't follow code 95
    // either.
    QTest::newRow("beyond 64 bits") << 1e19 << 95 << "12°" << "cloud.sun.fill";
    // Exactly -2^63, which a double holds without loss and a signed 64-bit integer can still take,
    // so this end of the range is shown and not dropped.
    QTest::newRow("lowest 64-bit value") << -9223372036854775808.0 << 3 << "-9223372036854775808°" << "cloud.fill";
}

void TestAppStateLocation::weatherTexts()
{
    QFETCH(double, temp);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QString, icon);

    Rig rig(Permissions::Status::Denied);
    // The first answer puts known texts in place, so a row whose second answer is dropped can be
    // told from one that never set anything.
    rig.weather.answers = {CurrentWeather{12.0, 2}, CurrentWeather{temp, code}};
    rig.attach();
    rig.state.requestLocation();
    // The first answer has to land before the next request, because a place whose weather is still
    // on its way is not asked for again.
    QTRY_COMPARE(rig.weather.served, 1);
    QCOMPARE(rig.state.weatherText(), QStringLiteral("12°"));
    rig.state.requestLocation();
    QTRY_COMPARE(rig.weather.served, 2);
    QCOMPARE(rig.state.weatherText(), text);
    QCOMPARE(rig.state.weatherIcon(), icon);
    // Weather texts are not stored.
    QVERIFY(!rig.store.contains(QStringLiteral("weatherText")));
}

// The second refresh throws, and the texts of the first must still be there, temperature and icon
// alike.
void TestAppStateLocation::weatherFailureKeepsTexts()
{
    Rig rig(Permissions::Status::Denied);
    rig.weather.answers = {CurrentWeather{30.0, 0}, std::nullopt};
    rig.attach();
    rig.state.requestLocation();
    QTRY_COMPARE(rig.weather.served, 1);
    rig.state.requestLocation();
    // The failing call is counted before it throws, so this wait ends although no weather came
    // back.
    QTRY_COMPARE(rig.weather.served, 2);
    QCOMPARE(rig.state.weatherText(), QStringLiteral("30°"));
    QCOMPARE(rig.state.weatherIcon(), QStringLiteral("sun.max.fill"));
}

void TestAppStateLocation::answerAtPrompt_data()
{
    QTest::addColumn<bool>("allow");
    QTest::newRow("allowed") << true;
    QTest::newRow("refused") << false;
}

// Covers a user who has not been asked yet: the request opens the prompt, and what happens next
// depends on the answer.
void TestAppStateLocation::answerAtPrompt()
{
    QFETCH(bool, allow);

    // No stored status, so requestLocation() has to ask first.
    Rig rig;
    rig.location.answers = {QGeoCoordinate(1.86, 9.77)};
    rig.geocoderAnswers = {QList<Placemark>{placemark(u"Bata"_qs, u"Bata"_qs, u"Litoral"_qs, u"Guinea Ecuatorial"_qs)}};
    rig.attach();

    rig.state.requestLocation();
    QVERIFY(rig.permissions.pending());
    QCOMPARE(rig.permissions.pendingResource(), Permissions::Resource::Location);
    // Gives anything queued too early a chance to run; without it the two zero checks could pass
    // simply because the event loop had not turned.
    QCoreApplication::processEvents();
    QCOMPARE(rig.location.requests, 0); // nothing until the answer
    QCOMPARE(rig.weather.calls.size(), 0);

    if (allow) {
        // No second requestLocation() is needed: the answer itself carries the waiting request on
        // to the fix, the geocoder and the weather.
        rig.permissions.allow();
        QTRY_COMPARE(rig.weather.served, 1);
        QCOMPARE(rig.location.requests, 1);
        QCOMPARE(rig.state.placeName(), QStringLiteral("Bata"));
        QCOMPARE(rig.state.province(), QStringLiteral("Litoral"));
        QCOMPARE(rig.weather.calls.at(0).lat, 1.86);
    } else {
        rig.permissions.deny();
        // The next request refreshes at once; had the refusal refreshed too, there would be two.
        rig.state.requestLocation();
        QTRY_COMPARE(rig.weather.served, 1);
        QCOMPARE(rig.weather.calls.size(), 1);
        QCOMPARE(rig.location.requests, 0);
        QCOMPARE(rig.state.weatherText(), QStringLiteral("25°"));
        // Neither a fix nor a chosen province was set on this path, so the place shown is the
        // default one.
        QCOMPARE(rig.state.displayPlace(), QStringLiteral("Bioko Norte"));
    }
}

// Two requests for a fix overlap, one from attaching the services and one from the explicit call.
// Both fixes are processed, yet the weather is asked for once.
void TestAppStateLocation::grantedAtStartAsksForTwoFixes()
{
    Rig rig(Permissions::Status::AuthorizedWhenInUse);
    rig.location.answers = {QGeoCoordinate(3.45, 8.55), QGeoCoordinate(3.46, 8.56)};
    // Keeps the first weather request open, so that a second one for the same place would show up
    // in calls.
    rig.weather.hold = true;
    rig.attach();
    rig.state.requestLocation(); // the root view's call at start, besides the set-up callback
    QTRY_COMPARE(rig.geocodersMade, 2); // a new geocoder for every fix
    QCOMPARE(rig.location.requests, 2);
    // The second fix has replaced the first, 3.45, in the store.
    QCOMPARE(rig.store.number(QStringLiteral("locLat")), 3.46);
    // Both chains ask for the weather at the stored fix: one request for it is in flight at a time.
    QTRY_COMPARE(rig.weather.calls.size(), 1);
    QCOMPARE(rig.weather.calls.at(0).lat, 3.46);
    rig.weather.release(0);
    QTRY_COMPARE(rig.weather.served, 1);
    QCOMPARE(rig.state.weatherText(), QStringLiteral("25°"));
    // One more turn of the event loop, so that a refresh put off until the answer came would be
    // seen by the next check.
    QCoreApplication::processEvents();
    QCOMPARE(rig.weather.calls.size(), 1);
}

// Repeated taps must not pile up requests: while one for a place is open, further ones for that
// place add nothing.
void TestAppStateLocation::onePlaceIsAskedOnceAtATime()
{
    Rig rig(Permissions::Status::Denied);
    rig.weather.hold = true;
    rig.attach();
    for (int tap = 0; tap < 3; ++tap)
        rig.state.requestLocation();
    QTRY_COMPARE(rig.weather.calls.size(), 1);
    // The wait above ends at the first call, so this pause leaves time for calls from the other
    // two taps to appear.
    QTest::qWait(50);
    QCOMPARE(rig.weather.calls.size(), 1);

    rig.weather.release(0);
    QTRY_COMPARE(rig.weather.served, 1);
    // Answered, the place may be asked again.
    rig.state.requestLocation();
    QTRY_COMPARE(rig.weather.calls.size(), 2);
}

// Another province chosen while the first one's weather is on its way: each answer is kept for
// its own place, only the current place's is shown, and going back shows the kept one at once
// while the refresh runs behind it.
void TestAppStateLocation::answerForAPlaceLeftBehindIsKeptNotShown()
{
    Rig rig(Permissions::Status::Denied);
    // Matched by order of asking: 20° for Litoral, 30° for Annobón, then 22° for Litoral's second
    // request.
    rig.weather.answers = {CurrentWeather{20.0, 3}, CurrentWeather{30.0, 0}, CurrentWeather{22.0, 61}};
    rig.weather.hold = true;
    rig.attach();
    rig.state.setProvince(QStringLiteral("Litoral"));
    rig.state.requestLocation();
    // Choosing a province starts a refresh by itself, and requestLocation() asks again for the
    // same place; the two still make one call.
    QTRY_COMPARE(rig.weather.calls.size(), 1);
    rig.state.setProvince(QStringLiteral("Annobón"));
    rig.state.requestLocation();
    QTRY_COMPARE(rig.weather.calls.size(), 2);
    QCOMPARE(rig.weather.calls.at(1).lat, -1.42);

    // Released against the order of asking, so the current place is answered before the one left
    // behind.
    rig.weather.release(1);
    QTRY_COMPARE(rig.weather.served, 1);
    QCOMPARE(rig.state.weatherText(), QStringLiteral("30°"));
    // Litoral's 20° lands while Annobón is the current place: the text must stay at 30°, but the
    // value has to be kept for the return below.
    rig.weather.release(0);
    QTRY_COMPARE(rig.weather.served, 2);
    QCOMPARE(rig.state.weatherText(), QStringLiteral("30°"));
    QCOMPARE(rig.state.weatherIcon(), QStringLiteral("sun.max.fill"));

    rig.state.setProvince(QStringLiteral("Litoral"));
    rig.state.requestLocation();
    QTRY_COMPARE(rig.weather.calls.size(), 3);
    // Call 2 is still held, so 20° can only come from what was kept when call 0 landed.
    QCOMPARE(rig.state.weatherText(), QStringLiteral("20°"));
    QCOMPARE(rig.state.weatherIcon(), QStringLiteral("cloud.fill"));
    rig.weather.release(2);
    QTRY_COMPARE(rig.state.weatherText(), QStringLiteral("22°"));
}

// Without a fix, the province picked is where the weather is for: what is kept for it shows the
// moment it is picked, and the refresh comes behind it. With a fix, the province is only a name.
void TestAppStateLocation::provinceChosenShowsItsKeptWeatherAtOnce()
{
    Rig rig(Permissions::Status::Denied);
    rig.weather.answers = {CurrentWeather{24.0, 61}, CurrentWeather{30.0, 0}, CurrentWeather{26.0, 2}};
    rig.attach();
    rig.state.setProvince(QStringLiteral("Litoral"));
    // No requestLocation() here: choosing the province is enough to start the refresh.
    QTRY_COMPARE(rig.weather.served, 1);
    rig.state.setProvince(QStringLiteral("Annobón"));
    QTRY_COMPARE(rig.weather.served, 2);
    QCOMPARE(rig.state.weatherText(), QStringLiteral("30°"));

    // Both earlier calls have finished, so this holds back the third one alone.
    rig.weather.hold = true;
    rig.state.setProvince(QStringLiteral("Litoral"));
    // Compared without waiting, since the kept weather has to be shown before setProvince()
    // returns.
    QCOMPARE(rig.state.weatherText(), QStringLiteral("24°"));
    QCOMPARE(rig.state.weatherIcon(), QStringLiteral("cloud.rain.fill"));
    QTRY_COMPARE(rig.weather.calls.size(), 3);
    QCOMPARE(rig.weather.calls.at(2).lat, 1.86);
    rig.weather.release(2);
    QTRY_COMPARE(rig.state.weatherText(), QStringLiteral("26°"));

    // Puts a fix in the store by hand. From here on the weather belongs to the fix, whatever
    // province is chosen.
    rig.store.setNumber(QStringLiteral("locLat"), 3.75);
    rig.store.setNumber(QStringLiteral("locLon"), 8.78);
    rig.state.setProvince(QStringLiteral("Annobón"));
    // Leaves time for a refresh that should not come. Annobón's kept 30° must not show either, so
    // the text stays at 26°.
    QTest::qWait(50);
    QCOMPARE(rig.weather.calls.size(), 3);
    QCOMPARE(rig.state.weatherText(), QStringLiteral("26°"));
}

// Each row is the raw content of the weatherCache key, the text expected at start for Litoral, and
// whether a time goes with it.
void TestAppStateLocation::keptWeatherAtStart_data()
{
    QTest::addColumn<QByteArray>("stored"); // "weatherCache", or nothing
    QTest::addColumn<QString>("text");
    // The entry is dated three hours back, in seconds since the reference date with three
    // decimals. Its 26.6 is shown as 27°, and code 61 gives the rain icon checked in the test.
    QTest::addColumn<bool>("timed");
    const QByteArray litoral = R"({"latitude":1.86,"longitude":9.77,"temperature":26.6,"code":61,"date":)"
            + QByteArray::number(Instant::fromDateTime(QDateTime::currentDateTimeUtc().addSecs(-3 * 3600)).secondsSinceReferenceDate, 'f', 3) + "}";
    QTest::newRow("nothing kept, as every earlier file") << QByteArray() << QStringLiteral("--°") << false;
    QTest::newRow("the province's forecast") << "[" + litoral + "]" << QStringLiteral("27°") << true;
    // Well formed, but for (3.75, 8.78), while the state starts in Litoral at (1.86, 9.77).
    // Weather kept for another place must not stand in for it.
    QTest::newRow("another place only") << QByteArray(R"([{"latitude":3.75,"longitude":8.78,"temperature":30,"code":0,"date":1}])")
                                        << QStringLiteral("--°") << false;
    // An object with text for its latitude and a bare number surround the good entry; both are
    // skipped without losing it.
    QTest::newRow("an unreadable entry beside it") << R"([{"latitude":"x"},)" + litoral + ",7]" << QStringLiteral("27°") << true;
    QTest::newRow("not JSON") << QByteArray("{[") << QStringLiteral("--°") << false;
}

// Started with no signal: the last forecast heard for the place shows, with the time it came,
// and a failing refresh leaves it there.
void TestAppStateLocation::keptWeatherAtStart()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, text);
    QFETCH(bool, timed);
    MemorySettingsStore store;
    // Written before the state is built, because the kept weather is looked up for this province
    // during construction.
    store.setString(QStringLiteral("province"), QStringLiteral("Litoral"));
    if (!stored.isEmpty())
        store.setData(QStringLiteral("weatherCache"), stored);
    // Counted after the set-up writes, so the later comparison shows that reading the kept weather
    // stores nothing.
    const int writes = store.writeCount();
    AppState state(&store);
    QCOMPARE(state.weatherText(), text);
    QCOMPARE(state.weatherTime().isValid(), timed);
    if (timed) {
        QCOMPARE(state.weatherIcon(), QStringLiteral("cloud.rain.fill"));
        // The time has to be the one stored, not the moment of loading; the minute of slack allows
        // for a slow run.
        QVERIFY(qAbs(state.weatherTime().secsTo(QDateTime::currentDateTimeUtc()) - 3 * 3600) < 60);
    }
    QCOMPARE(store.writeCount(), writes);

    store.setString(DesktopPermissions::storeKey(Permissions::Resource::Location), QStringLiteral("Denied"));
    DesktopPermissions permissions{store};
    FakeWeather offline;
    offline.answers = {std::nullopt};
    // The refused permission keeps the state from asking for a fix, so there is no location
    // provider and no geocoder factory to give.
    state.setLocationServices(&permissions, nullptr, {}, &offline);
    state.requestLocation();
    QTRY_COMPARE(offline.served, 1);
    QCOMPARE(state.weatherText(), text);
    QCOMPARE(state.weatherTime().isValid(), timed);
}

// What is kept comes back as it was, after a restart, for each place on its own.
void TestAppStateLocation::keptWeatherRoundTrip()
{
    MemorySettingsStore store;
    const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-300);
    {
        // Lives in a block of its own, so the next cache can know these places from the store
        // alone.
        WeatherCache cache(&store);
        cache.keep({3.75, 8.78, CurrentWeather{27.4, 3}, when});
        cache.keep({-1.42, 5.62, CurrentWeather{-0.5, 95}, when.addSecs(60)});
        // Off by 0.0012 and 0.0004 degrees from the first entry, yet it replaces that one: the
        // lookup at (3.75, 8.78) gives 28.0 and not 27.4.
        cache.keep({3.7512, 8.7804, CurrentWeather{28.0, 2}, when.addSecs(120)}); // the same place again
    }
    WeatherCache reread(&store);
    const auto malabo = reread.find(3.75, 8.78);
    QVERIFY(malabo);
    QCOMPARE(malabo->weather.temp, 28.0);
    QCOMPARE(malabo->weather.code, 2);
    // Compared to the millisecond, so storing the time must not round it to whole seconds.
    QCOMPARE(malabo->time.toMSecsSinceEpoch(), when.addSecs(120).toMSecsSinceEpoch());
    const auto annobon = reread.find(-1.42, 5.62);
    QVERIFY(annobon);
    QCOMPARE(annobon->weather.temp, -0.5);
    QCOMPARE(annobon->weather.code, 95);
    // A place never kept gives an empty result and not the nearest one.
    QVERIFY(!reread.find(1.86, 9.77));

    // Only the most recent places are kept.
    for (int i = 0; i < WeatherCache::maxPlaces; ++i)
        reread.keep({10.0 + i, 10.0, CurrentWeather{20.0 + i, 0}, when});
    // The batch fills the cache to its limit, one degree apart so that no two count as the same
    // place. Its entries carry an older time than Malabo's last one, yet Malabo is the one
    // dropped: recent means last kept, not latest dated.
    WeatherCache capped(&store);
    QVERIFY(!capped.find(3.75, 8.78));
    QVERIFY(capped.find(10.0, 10.0));
    QVERIFY(capped.find(10.0 + WeatherCache::maxPlaces - 1, 10.0));
}

// Runs under a QCoreApplication without a GUI, which gives the timers and coroutines above the
// event loop they need.
QTEST_GUILESS_MAIN(TestAppStateLocation)
#include "tst_appstatelocation.moc"

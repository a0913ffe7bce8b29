// AppState's location and weather: permission, one fix, reverse geocoding into place, detail
// line and province, then the current weather for the stored fix or the province.

#include "appstate.h"

#include "locationprovider.h"
#include "permissions.h"
#include "weatherprovider.h"

#include <QPointer>
#include <QThread>

#include <cmath>
#include <optional>

namespace {

const QString latitudeKey = QStringLiteral("locLat");
const QString longitudeKey = QStringLiteral("locLon");

struct ProvinceCoordinate
{
    QString province;
    double latitude;
    double longitude;
};

// Where the weather is asked for while no fix has been stored.
const QList<ProvinceCoordinate> &provinceCoordinates()
{
    static const QList<ProvinceCoordinate> table{
        {QStringLiteral("Bioko Norte"), 3.75, 8.78}, {QStringLiteral("Bioko Sur"), 3.45, 8.55},
        {QStringLiteral("Litoral"), 1.86, 9.77},     {QStringLiteral("Centro Sur"), 1.45, 10.57},
        {QStringLiteral("Kié-Ntem"), 2.15, 11.33},   {QStringLiteral("Wele-Nzas"), 1.63, 11.32},
        {QStringLiteral("Djibloho"), 1.60, 10.85},   {QStringLiteral("Annobón"), -1.42, 5.62},
    };
    return table;
}

constexpr double malaboLatitude = 3.75;
constexpr double malaboLongitude = 8.78;

// Whole degrees, halves away from zero, no plus sign; none for a value that has no such text.
std::optional<QString> temperatureText(double celsius)
{
    if (!std::isfinite(celsius))
        return std::nullopt;
    const double rounded = std::round(celsius);
    // The open upper bound is 2^63 exactly; qint64's maximum is not representable as a double.
    if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0)
        return std::nullopt;
    return QString::number(qint64(rounded)) + u'°';
}

QString weatherIconName(int code)
{
    if (code < 2)
        return QStringLiteral("sun.max.fill");
    if (code == 2)
        return QStringLiteral("cloud.sun.fill");
    if (code <= 50)
        return QStringLiteral("cloud.fill");
    return QStringLiteral("cloud.rain.fill");
}

// An empty text says as little as a missing one; taking it would blank the place name or,
// since every text contains the empty one, match the first province.
std::optional<QString> given(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

void applyPlacemark(AppState &state, const Placemark &placemark)
{
    const auto locality = given(placemark.locality);
    const auto subArea = given(placemark.subAdministrativeArea);
    const auto area = given(placemark.administrativeArea);
    const auto country = given(placemark.country);

    if (const auto name = locality ? locality : subArea ? subArea : area)
        state.setPlaceName(*name);

    QStringList detail;
    for (const auto &part : {area, country}) {
        if (part && *part != state.placeName())
            detail.append(*part);
    }
    if (!detail.isEmpty())
        state.setPlaceDetail(detail.join(QStringLiteral(" · ")));

    if (area) {
        // Unicode case folding: "bioko" finds "Bioko Norte", while "Kie-Ntem" misses "Kié-Ntem".
        for (const QString &province : AppState::provinces()) {
            if (area->contains(province, Qt::CaseInsensitive) || province.contains(*area, Qt::CaseInsensitive)) {
                state.setProvince(province);
                break;
            }
        }
    }
}

} // namespace

void AppState::setLocationServices(Permissions *permissions, LocationProvider *locationProvider,
                                   GeocoderFactory geocoderFactory, WeatherProvider *weatherProvider)
{
    if (m_permissions)
        disconnect(m_permissions, nullptr, this, nullptr);
    if (m_locationProvider)
        disconnect(m_locationProvider, nullptr, this, nullptr);

    m_permissions = permissions;
    m_locationProvider = locationProvider;
    m_geocoderFactory = std::move(geocoderFactory);
    m_weatherProvider = weatherProvider;

    // Every callback is queued: the services may answer from inside a call, and the state must
    // only change from the event loop of its own thread.
    if (m_locationProvider) {
        connect(m_locationProvider, &LocationProvider::locationsUpdated, this, &AppState::locationsUpdated,
                Qt::QueuedConnection);
        connect(m_locationProvider, &LocationProvider::failed, this, &AppState::locationFailed, Qt::QueuedConnection);
    }
    if (m_permissions) {
        connect(
            m_permissions, &Permissions::changed, this,
            [this](Permissions::Resource resource, Permissions::Status) {
                if (resource == Permissions::Resource::Location)
                    locationAuthorizationChanged();
            },
            Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, &AppState::locationAuthorizationChanged, Qt::QueuedConnection);
    }
}

void AppState::requestLocation()
{
    if (!m_permissions)
        return;
    const Permissions::Status status = m_permissions->status(Permissions::Resource::Location);
    if (Permissions::isGranted(status)) {
        if (m_locationProvider)
            m_locationProvider->requestLocation();
        return;
    }
    if (status == Permissions::Status::NotDetermined) {
        // The answer comes back through locationAuthorizationChanged().
        m_permissions->request(Permissions::Resource::Location);
        return;
    }
    QMetaObject::invokeMethod(this, [this] { refreshWeather(); }, Qt::QueuedConnection);
}

void AppState::locationAuthorizationChanged()
{
    // A refusal does nothing here, not even the weather: that waits for the next request.
    if (m_permissions && m_locationProvider
        && Permissions::isGranted(m_permissions->status(Permissions::Resource::Location)))
        m_locationProvider->requestLocation();
}

void AppState::locationsUpdated(const QList<QGeoCoordinate> &locations)
{
    if (locations.isEmpty())
        return;
    resolveLocation(locations.last());
}

void AppState::locationFailed()
{
    refreshWeather();
}

QCoro::Task<> AppState::resolveLocation(QGeoCoordinate location)
{
    // Tasks run to their end even when the state goes away first; each step after a wait checks.
    QPointer<AppState> self(this);

    m_store->setNumber(latitudeKey, location.latitude());
    m_store->setNumber(longitudeKey, location.longitude());

    QList<Placemark> placemarks;
    if (std::unique_ptr<Geocoder> geocoder = m_geocoderFactory ? m_geocoderFactory() : nullptr) {
        try {
            placemarks = co_await geocoder->reverseGeocode(location);
        } catch (...) {
            // The place stays as it was; the weather is still worth fetching for the new fix.
        }
    }
    if (!self)
        co_return;
    Q_ASSERT(QThread::currentThread() == thread());

    if (!placemarks.isEmpty())
        applyPlacemark(*this, placemarks.first());
    co_await refreshWeather();
}

std::pair<double, double> AppState::weatherCoordinates() const
{
    const double latitude = m_store->number(latitudeKey);
    const double longitude = m_store->number(longitudeKey);
    // Only the pair says "no fix yet": a fix on the equator or the prime meridian is kept.
    if (latitude != 0 || longitude != 0)
        return {latitude, longitude};
    for (const ProvinceCoordinate &entry : provinceCoordinates()) {
        if (entry.province == m_province)
            return {entry.latitude, entry.longitude};
    }
    return {malaboLatitude, malaboLongitude};
}

bool AppState::showKeptWeather(double latitude, double longitude)
{
    const auto kept = m_weatherCache.find(latitude, longitude);
    if (!kept)
        return false;
    showWeather(kept->weather, kept->time);
    return true;
}

void AppState::showWeather(const CurrentWeather &weather, const QDateTime &time)
{
    const auto text = temperatureText(weather.temp);
    if (!text)
        return;
    setWeatherText(*text);
    setWeatherIcon(weatherIconName(weather.code));
    if (time != m_weatherTime) {
        m_weatherTime = time;
        Q_EMIT weatherTimeChanged();
    }
}

void AppState::provinceChosen()
{
    if (!m_weatherProvider || m_store->number(latitudeKey) != 0 || m_store->number(longitudeKey) != 0)
        return;
    const auto [latitude, longitude] = weatherCoordinates();
    showKeptWeather(latitude, longitude);
    QMetaObject::invokeMethod(this, [this] { refreshWeather(); }, Qt::QueuedConnection);
}

QCoro::Task<> AppState::refreshWeather()
{
    QPointer<AppState> self(this);
    WeatherProvider *provider = m_weatherProvider;
    if (!provider)
        co_return;

    const auto [latitude, longitude] = weatherCoordinates();
    // What is known of the place shows at once; the answer, when it comes, replaces it.
    showKeptWeather(latitude, longitude);
    const QString place = WeatherCache::placeKey(latitude, longitude);
    if (m_weatherInFlight.contains(place))
        co_return;
    m_weatherInFlight.insert(place);

    std::optional<CurrentWeather> weather;
    try {
        weather = co_await provider->weather(latitude, longitude);
    } catch (...) {
        // The last weather shown stays, with its age.
    }
    if (!self)
        co_return;
    Q_ASSERT(QThread::currentThread() == thread());
    m_weatherInFlight.remove(place);
    if (!weather || !temperatureText(weather->temp))
        co_return;

    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_weatherCache.keep(WeatherCache::Entry{latitude, longitude, *weather, now});
    // The farmer may have moved on to another place meanwhile: this answer is kept for when
    // they come back, but it is not that place's weather.
    const auto [currentLatitude, currentLongitude] = weatherCoordinates();
    if (WeatherCache::placeKey(currentLatitude, currentLongitude) == place)
        showWeather(*weather, now);
}

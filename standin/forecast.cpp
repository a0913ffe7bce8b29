/*
 * Builds a forecast answer from the query and the given time. The coordinates are checked first,
 * then the time zone, then each variable listed in "current"; the first problem throws
 * ForecastError, so no partial answer gets out. Elevation, temperature and weather code are drawn
 * from different bits or remainders of one hash of the place, with no stored state.
 */
#include "forecast.h"

#include <QTimeZone>

#include <cmath>

namespace {

// A fixed mix of the coordinates (to a hundredth of a degree): qHash is seeded per process and
// would give a different weather on every start.
quint32 placeHash(double latitude, double longitude)
{
    // Rounding comes first, so 3.751 and 3.749 both become 375 and share a hash. Negative values
    // wrap into the unsigned range, where the overflow of the steps below is well defined.
    const auto a = quint32(qint32(std::llround(latitude * 100)));
    const auto b = quint32(qint32(std::llround(longitude * 100)));
    quint32 h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    return h;
}

// Returns a required coordinate within -limit to limit, both ends included.
double coordinate(const QUrlQuery &query, const QString &name, double limit, const QString &label)
{
    if (!query.hasQueryItem(name))
        throw ForecastError { QStringLiteral("Parameter '%1' is required.").arg(name) };
    const QString text = query.queryItemValue(name, QUrl::FullyDecoded);
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw ForecastError { QStringLiteral("Invalid value '%1' for parameter '%2'.").arg(text, name) };
    if (value < -limit || value > limit)
        throw ForecastError { QStringLiteral("%1 must be in range of -%2 to %2°. Given: %3.")
                                      .arg(label)
                                      .arg(limit)
                                      .arg(value) };
    return value;
}

// Halves round away from zero; 27.46 with one decimal gives 274.6, then 275, then 27.5.
double rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

// Whole metres from 0 to 399.
int Forecast::elevationAt(double latitude, double longitude)
{
    return int(placeHash(latitude, longitude) % 400);
}

// The base is 27 °C up to 15 degrees from the equator and drops 0.6 °C for each degree beyond:
// latitude 40 gives 27 - 0.6 * 25 = 12.
double Forecast::temperatureAt(double latitude, double longitude)
{
    const double distance = std::abs(latitude);
    double base = 27.0;
    if (distance > 15)
        base -= 0.6 * (distance - 15);
    // The shift binds tighter than the mask, so this takes bits 8 to 15 and spreads 0 to 255 over
    // -1.5 to +1.5 °C.
    const double variation = double(placeHash(latitude, longitude) >> 8 & 0xff) / 255.0 * 3.0 - 1.5;
    // Takes off 6.5 °C per 1000 m, at most about 2.6 °C here.
    const double lapse = 0.0065 * elevationAt(latitude, longitude);
    return rounded(base + variation - lapse, 1);
}

int Forecast::weatherCodeAt(double latitude, double longitude)
{
    // WMO codes of a humid tropical day: clear to overcast, fog, rain, showers, thunderstorm.
    static constexpr int codes[] = { 0, 1, 2, 3, 3, 45, 61, 80, 95 };
    // Uses the upper 16 bits of the hash. Code 3 is listed twice, so it comes up about twice as
    // often as each other code.
    return codes[(placeHash(latitude, longitude) >> 16) % std::size(codes)];
}

QJsonObject Forecast::answer(const QUrlQuery &query, const QDateTime &now)
{
    const double latitude = coordinate(query, QStringLiteral("latitude"), 90, QStringLiteral("Latitude"));
    const double longitude = coordinate(query, QStringLiteral("longitude"), 180, QStringLiteral("Longitude"));

    // GMT and UTC skip the zone lookup and are both reported as "GMT"; other names must be known
    // to QTimeZone and are echoed as given.
    QTimeZone zone = QTimeZone::utc();
    QString zoneName = QStringLiteral("GMT");
    if (query.hasQueryItem(QStringLiteral("timezone"))) {
        const QString requested = query.queryItemValue(QStringLiteral("timezone"), QUrl::FullyDecoded);
        if (requested != u"GMT" && requested != u"UTC") {
            zone = QTimeZone(requested.toUtf8());
            if (!zone.isValid())
                throw ForecastError { QStringLiteral("Invalid timezone '%1'.").arg(requested) };
            zoneName = requested;
        }
    }

    QJsonObject answer {
        { "latitude", rounded(latitude, 2) },
        { "longitude", rounded(longitude, 2) },
        { "generationtime_ms", 0.02 },
        { "utc_offset_seconds", zone.offsetFromUtc(now) },
        { "timezone", zoneName },
        { "timezone_abbreviation", zone == QTimeZone::utc() ? QStringLiteral("GMT") : zone.abbreviation(now) },
        { "elevation", double(elevationAt(latitude, longitude)) },
    };

    if (query.hasQueryItem(QStringLiteral("current"))) {
        // An empty list is allowed and leaves just the time and the interval.
        const QStringList variables = query.queryItemValue(QStringLiteral("current"), QUrl::FullyDecoded)
                                              .split(u',', Qt::SkipEmptyParts);
        const QDateTime local = now.toTimeZone(zone);
        const QTime time = local.time();
        // Integer division drops to the start of the quarter hour, matching the interval of 900
        // seconds: at 10:47, 47 / 15 * 15 is 45, so the slot is 10:45.
        const QDateTime slot(local.date(), QTime(time.hour(), time.minute() / 15 * 15), zone);
        QJsonObject units { { "time", "iso8601" }, { "interval", "seconds" } };
        QJsonObject current { { "time", slot.toString(QStringLiteral("yyyy-MM-ddTHH:mm")) },
                              { "interval", 900 } };
        for (const QString &variable : variables) {
            if (variable == u"temperature_2m") {
                units.insert(variable, QStringLiteral("°C"));
                current.insert(variable, temperatureAt(latitude, longitude));
            } else if (variable == u"weather_code") {
                units.insert(variable, QStringLiteral("wmo code"));
                current.insert(variable, weatherCodeAt(latitude, longitude));
            } else {
                throw ForecastError { QStringLiteral("Unknown variable '%1' for parameter 'current'.").arg(variable) };
            }
        }
        answer.insert("current_units", units);
        answer.insert("current", current);
    }
    return answer;
}

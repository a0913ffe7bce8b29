/*
 * Remembers recent forecasts by place: the constructor loads a stored JSON array into a list,
 * find() searches that list, and keep() changes it and writes the whole array back. Both compare
 * places through placeKey(), so lookup and replacement agree on what counts as one place. The list
 * runs newest first, in memory and in the store, so cutting it at maxPlaces drops the oldest
 * entries.
 */
#include "weathercache.h"

#include "jsonfields.h"
#include "records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

const QString storeKey = QStringLiteral("weatherCache");

std::optional<WeatherCache::Entry> entryFromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue latitude = object.value(QLatin1String("latitude"));
    const QJsonValue longitude = object.value(QLatin1String("longitude"));
    const QJsonValue temperature = object.value(QLatin1String("temperature"));
    const QJsonValue code = object.value(QLatin1String("code"));
    const QJsonValue date = object.value(QLatin1String("date"));
    // A missing key reads as undefined, which is not a double, so it is refused here too.
    if (!latitude.isDouble() || !longitude.isDouble() || !temperature.isDouble() || !code.isDouble() || !date.isDouble())
        return std::nullopt;
    const double codeValue = code.toDouble();
    // Checked before the cast to int below, which is undefined for values out of range: 61 passes,
    // 61.5 does not.
    if (codeValue != std::floor(codeValue) || std::fabs(codeValue) > 1e9)
        return std::nullopt;
    WeatherCache::Entry entry;
    entry.latitude = latitude.toDouble();
    entry.longitude = longitude.toDouble();
    entry.weather = CurrentWeather { temperature.toDouble(), int(codeValue) };
    entry.time = Instant { date.toDouble() }.toDateTime();
    return entry;
}

// The keys must match those entryFromJson() reads, or the entry is dropped at the next load.
QJsonObject toJson(const WeatherCache::Entry &entry)
{
    return QJsonObject {
        { QStringLiteral("latitude"), entry.latitude },
        { QStringLiteral("longitude"), entry.longitude },
        { QStringLiteral("temperature"), entry.weather.temp },
        { QStringLiteral("code"), entry.weather.code },
        { QStringLiteral("date"), Instant::fromDateTime(entry.time).secondsSinceReferenceDate },
    };
}

} // namespace

WeatherCache::WeatherCache(SettingsStore *store)
    : m_store(store)
{
    const auto buffer = m_store->data(storeKey);
    const auto json = buffer ? JsonFields::parse(*buffer) : std::nullopt;
    if (!json || !json->isArray())
        return;
    // A kept forecast is only ever a convenience: an entry that cannot be read is dropped alone.
    for (const QJsonValue &element : json->toArray()) {
        if (auto entry = entryFromJson(element); entry && m_entries.size() < maxPlaces)
            m_entries.append(*entry);
    }
}

QString WeatherCache::placeKey(double latitude, double longitude)
{
    // Keeps llround() below within range; all coordinates refused here share the key "?" and so
    // count as one place.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 1e6 || std::fabs(longitude) > 1e6)
        return QStringLiteral("?");
    // Rounds to hundredths of a degree: 52.516 and 13.377 give "5252,1338".
    return QString::number(std::llround(latitude * 100)) + QLatin1Char(',') + QString::number(std::llround(longitude * 100));
}

std::optional<WeatherCache::Entry> WeatherCache::find(double latitude, double longitude) const
{
    const QString key = placeKey(latitude, longitude);
    for (const Entry &entry : m_entries) {
        // The entry returned carries the coordinates it was kept with, which may differ slightly
        // from those asked for.
        if (placeKey(entry.latitude, entry.longitude) == key)
            return entry;
    }
    return std::nullopt;
}

void WeatherCache::keep(const Entry &entry)
{
    // Numbers JSON cannot carry would come back as null and cost every entry its place.
    if (!std::isfinite(entry.latitude) || !std::isfinite(entry.longitude) || !std::isfinite(entry.weather.temp)
        || !entry.time.isValid())
        return;
    const QString key = placeKey(entry.latitude, entry.longitude);
    // Removing the old entry first leaves one per place, so only a new place can push the list to
    // 17 and cost the oldest its slot.
    m_entries.removeIf([&](const Entry &kept) { return placeKey(kept.latitude, kept.longitude) == key; });
    m_entries.prepend(entry);
    if (m_entries.size() > maxPlaces)
        m_entries.resize(maxPlaces);
    QJsonArray array;
    for (const Entry &kept : std::as_const(m_entries))
        array.append(toJson(kept));
    m_store->setData(storeKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

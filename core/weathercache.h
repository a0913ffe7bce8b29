#pragma once

#include "settingsstore.h"
#include "weatherprovider.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The last forecast of each place the app asked about, with the time it came, kept in the
// store under "weatherCache" so that a start without signal still shows the weather (and how
// old it is). Places are told apart to about a kilometre; the 16 most recent are kept.
class WeatherCache
{
public:
    struct Entry
    {
        double latitude = 0;
        double longitude = 0;
        CurrentWeather weather;
        QDateTime time;
    };

    static constexpr qsizetype maxPlaces = 16;

    // Reads what the store keeps; a missing or unreadable value, or unreadable entries, count
    // as nothing kept. store must outlive the cache.
    explicit WeatherCache(SettingsStore *store);

    [[nodiscard]] std::optional<Entry> find(double latitude, double longitude) const;
    // Replaces the place's forecast and saves at once.
    void keep(const Entry &entry);

    // Two coordinates less than about a kilometre apart give the same text.
    [[nodiscard]] static QString placeKey(double latitude, double longitude);

private:
    SettingsStore *m_store;
    QList<Entry> m_entries; // newest first
};

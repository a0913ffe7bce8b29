#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>

// A forecast query the stand-in refuses, with Open-Meteo's kind of reason.
struct ForecastError
{
    QString reason;
};

// Current conditions in Open-Meteo's answer shape, made up from the coordinates alone so that
// the same place always gets the same weather, warm and wet near the equator.
class Forecast
{
public:
    // Throws ForecastError for a missing, malformed or out-of-range coordinate, an unknown
    // variable in "current" or an unknown time zone.
    [[nodiscard]] static QJsonObject answer(const QUrlQuery &query, const QDateTime &now);

    [[nodiscard]] static double temperatureAt(double latitude, double longitude);
    [[nodiscard]] static int weatherCodeAt(double latitude, double longitude);
    [[nodiscard]] static int elevationAt(double latitude, double longitude);
};

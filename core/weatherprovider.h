#pragma once

#include <QCoro/QCoroTask>

// The current conditions at a place: temperature at 2 m in degrees Celsius and the WMO
// weather interpretation code.
struct CurrentWeather
{
    double temp = 0;
    int code = 0;
};

// Where the app's state gets the current weather for a coordinate; the backend client's
// adapter implements it, so the core needs no network client of its own. Fails by throwing.
class WeatherProvider
{
public:
    virtual ~WeatherProvider() = default;
    virtual QCoro::Task<CurrentWeather> weather(double lat, double lon) = 0;
};

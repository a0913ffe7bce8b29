#pragma once

#include "weatherprovider.h"

// The app state's weather source, answered by the backend client's weather query.
class APIWeatherProvider final : public WeatherProvider
{
public:
    QCoro::Task<CurrentWeather> weather(double lat, double lon) override;
};

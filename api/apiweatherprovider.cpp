/*
 * Forwards weather queries to BrotelaAPI; its exceptions reach the awaiting caller unchanged.
 */
#include "apiweatherprovider.h"

#include "brotelaapi.h"

QCoro::Task<CurrentWeather> APIWeatherProvider::weather(double lat, double lon)
{
    co_return co_await BrotelaAPI::weather(lat, lon);
}

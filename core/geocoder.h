#pragma once

#include <QGeoCoordinate>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// What reverse geocoding says about a point; every part may be missing.
struct Placemark
{
    std::optional<QString> locality;
    std::optional<QString> subAdministrativeArea;
    std::optional<QString> administrativeArea;
    std::optional<QString> country;

    friend bool operator==(const Placemark &, const Placemark &) = default;
};

// Turns a coordinate into placemarks (best first, possibly none); fails by throwing.
class Geocoder
{
public:
    virtual ~Geocoder() = default;
    virtual QCoro::Task<QList<Placemark>> reverseGeocode(QGeoCoordinate coordinate) = 0;
};

// Makes a fresh geocoder for each fix, as the phone's geocoder is used once per lookup.
using GeocoderFactory = std::function<std::unique_ptr<Geocoder>()>;

// Reverse geocoding without a network, from a table of Equatorial Guinea's towns and larger
// villages: farmers are often offline, and the country is small enough to list.
class OfflineGeocoder : public Geocoder
{
public:
    // The country as the placemarks name it.
    static const QString countryName;
    // A place farther than this from every town gets no locality.
    static constexpr double nearbyRadiusKm = 25.0;

    QCoro::Task<QList<Placemark>> reverseGeocode(QGeoCoordinate coordinate) override;

    // The same answer at once; the asynchronous call only defers it.
    [[nodiscard]] static std::optional<Placemark> lookup(const QGeoCoordinate &coordinate);
};

#include "geocoder.h"

#include <QCoro/QCoroTimer>

#include <array>
#include <chrono>
#include <limits>
#include <span>

namespace {

struct Place
{
    const char *locality;
    const char *district;
    const char *province; // spelt as the province list of the app spells it
    double latitude;
    double longitude;
};

// Town centres, to a few hundred metres; districts and provinces as of the 2017 division that
// made Djibloho a province of its own.
constexpr std::array places{
    // Bioko Norte
    Place{"Malabo", "Malabo", "Bioko Norte", 3.7523, 8.7741},
    Place{"Rebola", "Baney", "Bioko Norte", 3.7167, 8.8333},
    Place{"Baney", "Baney", "Bioko Norte", 3.7000, 8.9130},
    // Bioko Sur
    Place{"Luba", "Luba", "Bioko Sur", 3.4568, 8.5547},
    Place{"Ureca", "Luba", "Bioko Sur", 3.2667, 8.5833},
    Place{"Moka", "Riaba", "Bioko Sur", 3.3650, 8.6700},
    Place{"Riaba", "Riaba", "Bioko Sur", 3.3930, 8.7700},
    // Annobón
    Place{"San Antonio de Palé", "San Antonio de Palé", "Annobón", -1.4068, 5.6322},
    // Litoral
    Place{"Bata", "Bata", "Litoral", 1.8639, 9.7658},
    Place{"Río Campo", "Bata", "Litoral", 2.3400, 9.8200},
    Place{"Mbini", "Mbini", "Litoral", 1.5744, 9.6139},
    Place{"Cogo", "Cogo", "Litoral", 1.0850, 9.6930},
    // Centro Sur
    Place{"Niefang", "Niefang", "Centro Sur", 1.8333, 10.2333},
    Place{"Evinayong", "Evinayong", "Centro Sur", 1.4500, 10.5667},
    Place{"Acurenam", "Acurenam", "Centro Sur", 1.0333, 10.6500},
    // Kié-Ntem
    Place{"Ebebiyín", "Ebebiyín", "Kié-Ntem", 2.1511, 11.3353},
    Place{"Micomeseng", "Micomeseng", "Kié-Ntem", 2.1333, 10.6167},
    // Wele-Nzas
    Place{"Mongomo", "Mongomo", "Wele-Nzas", 1.6274, 11.3164},
    Place{"Añisok", "Añisok", "Wele-Nzas", 1.8656, 10.7689},
    Place{"Aconibe", "Aconibe", "Wele-Nzas", 1.2971, 10.9367},
    Place{"Nsork", "Nsork", "Wele-Nzas", 1.1421, 11.2570},
    // Djibloho
    Place{"Ciudad de la Paz", "Ciudad de la Paz", "Djibloho", 1.5950, 10.8220},
};

struct Vertex
{
    double latitude;
    double longitude;
};

// Coarse outlines of the country's land, only to tell "inland, far from every town" from "at
// sea or abroad". Towns near a coast are matched by distance first, so the outlines need not
// follow the shore closely.
constexpr std::array rioMuni{
    Vertex{2.36, 9.79}, Vertex{2.25, 9.95}, Vertex{2.17, 10.05}, Vertex{2.17, 11.34},
    Vertex{1.00, 11.34}, Vertex{1.00, 9.80}, Vertex{0.98, 9.55}, Vertex{1.00, 9.40},
    Vertex{1.17, 9.33}, Vertex{1.40, 9.50}, Vertex{1.57, 9.58}, Vertex{1.75, 9.70},
    Vertex{1.86, 9.74}, Vertex{2.10, 9.78},
};
constexpr std::array bioko{
    Vertex{3.79, 8.62}, Vertex{3.79, 8.80}, Vertex{3.76, 8.93}, Vertex{3.65, 8.97},
    Vertex{3.50, 8.88}, Vertex{3.38, 8.80}, Vertex{3.25, 8.68}, Vertex{3.21, 8.56},
    Vertex{3.30, 8.45}, Vertex{3.45, 8.43}, Vertex{3.60, 8.48}, Vertex{3.72, 8.55},
};
constexpr std::array annobon{
    Vertex{-1.37, 5.59}, Vertex{-1.37, 5.67}, Vertex{-1.48, 5.67}, Vertex{-1.48, 5.59},
};

// Even-odd ray casting; at this size the plane of latitude and longitude is good enough.
bool contains(std::span<const Vertex> outline, const QGeoCoordinate &point)
{
    bool inside = false;
    const double y = point.latitude();
    const double x = point.longitude();
    for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const Vertex &a = outline[i];
        const Vertex &b = outline[j];
        if ((a.latitude > y) != (b.latitude > y)) {
            const double crossing = a.longitude + (y - a.latitude) / (b.latitude - a.latitude) * (b.longitude - a.longitude);
            if (x < crossing)
                inside = !inside;
        }
    }
    return inside;
}

bool insideCountry(const QGeoCoordinate &point)
{
    return contains(rioMuni, point) || contains(bioko, point) || contains(annobon, point);
}

} // namespace

const QString OfflineGeocoder::countryName = QStringLiteral("Guinea Ecuatorial");

std::optional<Placemark> OfflineGeocoder::lookup(const QGeoCoordinate &coordinate)
{
    if (!coordinate.isValid())
        return std::nullopt;

    const Place *nearest = nullptr;
    double nearestMetres = std::numeric_limits<double>::infinity();
    for (const Place &place : places) {
        const double metres = coordinate.distanceTo(QGeoCoordinate(place.latitude, place.longitude));
        if (metres < nearestMetres) {
            nearestMetres = metres;
            nearest = &place;
        }
    }

    if (nearestMetres <= nearbyRadiusKm * 1000.0) {
        return Placemark{QString::fromUtf8(nearest->locality), QString::fromUtf8(nearest->district),
                         QString::fromUtf8(nearest->province), countryName};
    }
    // Far from every town the table holds no border to go by; the nearest town's province is
    // the best guess, and the weather only needs a province.
    if (insideCountry(coordinate))
        return Placemark{std::nullopt, std::nullopt, QString::fromUtf8(nearest->province), countryName};
    return std::nullopt;
}

QCoro::Task<QList<Placemark>> OfflineGeocoder::reverseGeocode(QGeoCoordinate coordinate)
{
    // The answer comes from the event loop, as a real geocoder's would, never from inside the call.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    QList<Placemark> placemarks;
    if (auto placemark = lookup(coordinate))
        placemarks.append(*placemark);
    co_return placemarks;
}

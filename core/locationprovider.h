#pragma once

#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QGeoPositionInfoSource;

// One position fix on request, like the phone's location manager: the fix or the error arrives
// later through a signal, never from inside requestLocation().
class LocationProvider : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void requestLocation() = 0;

signals:
    // Never empty; the newest fix is the last.
    void locationsUpdated(const QList<QGeoCoordinate> &locations);
    void failed(const QString &reason);
};

// A LocationProvider over Qt Positioning. Each request gets a source of its own, so a replayed
// NMEA log starts again from its first fix and overlapping requests each get their answer.
class PositioningLocationProvider : public LocationProvider
{
    Q_OBJECT
public:
    // Makes a source owned by the given parent, or null when there is none.
    using SourceFactory = std::function<QGeoPositionInfoSource *(QObject *parent)>;

    static constexpr int defaultTimeoutMs = 30000;

    explicit PositioningLocationProvider(SourceFactory factory, int timeoutMs = defaultTimeoutMs,
                                         QObject *parent = nullptr);

    // The provider the desktop app uses. The environment variable BROTELA_NMEA_LOG, when set,
    // names an NMEA log to replay instead of asking the platform (a machine without GPS, a demo,
    // a fixed place to test with). Without it the platform's default source is used, and where
    // the platform has none, the bundled log of a fix in Malabo is replayed.
    [[nodiscard]] static PositioningLocationProvider *createForDesktop(QObject *parent = nullptr);

    // Replays the NMEA log at the given path (a file or a ":/" resource) through the nmea plugin.
    [[nodiscard]] static PositioningLocationProvider *replaying(const QString &nmeaLogPath,
                                                                int timeoutMs = defaultTimeoutMs,
                                                                QObject *parent = nullptr);

    // Whether the platform's default source can locate at all; a GeoClue2 plugin without a
    // GeoClue2 service on the system bus, for one, supports no positioning method.
    [[nodiscard]] static bool platformHasDefaultSource();

    // The Malabo log compiled into the library.
    [[nodiscard]] static QString bundledLogPath();

    void requestLocation() override;

private:
    SourceFactory m_factory;
    int m_timeoutMs;
};

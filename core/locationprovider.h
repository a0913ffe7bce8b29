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

    // The provider the desktop app uses: the NMEA log at replayLog when the app entry names one
    // (a machine without GPS, a demo, a fixed place to test with), else the platform's default
    // source. Where the platform has none, every request fails, as a phone without a fix does,
    // and the state falls back to its stored fix or the province: no place is ever made up.
    [[nodiscard]] static PositioningLocationProvider *createForDesktop(const QString &replayLog = {},
                                                                       QObject *parent = nullptr);

    // Replays the NMEA log at the given path (a file or a ":/" resource) through the nmea plugin.
    [[nodiscard]] static PositioningLocationProvider *replaying(const QString &nmeaLogPath,
                                                                int timeoutMs = defaultTimeoutMs,
                                                                QObject *parent = nullptr);

    // Whether the platform's default source can locate at all; a GeoClue2 plugin without a
    // GeoClue2 service on the system bus, for one, supports no positioning method.
    [[nodiscard]] static bool platformHasDefaultSource();

    void requestLocation() override;

private:
    SourceFactory m_factory;
    int m_timeoutMs;
};

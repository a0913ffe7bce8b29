#include "locationprovider.h"

#include <QGeoPositionInfoSource>
#include <QTimer>

#include <memory>

PositioningLocationProvider::PositioningLocationProvider(SourceFactory factory, int timeoutMs, QObject *parent)
    : LocationProvider(parent), m_factory(std::move(factory)), m_timeoutMs(timeoutMs)
{
}

PositioningLocationProvider *PositioningLocationProvider::createForDesktop(const QString &replayLog, QObject *parent)
{
    if (!replayLog.isEmpty())
        return replaying(replayLog, defaultTimeoutMs, parent);
    // Looked for at each request, not at start: finding the platform's source loads every
    // positioning plugin and asks the system bus, which would hold up the first frame.
    return new PositioningLocationProvider(
        [](QObject *owner) -> QGeoPositionInfoSource * {
            QGeoPositionInfoSource *source = QGeoPositionInfoSource::createDefaultSource(owner);
            if (source && source->supportedPositioningMethods() == QGeoPositionInfoSource::NoPositioningMethods) {
                delete source;
                return nullptr;
            }
            return source;
        },
        defaultTimeoutMs, parent);
}

PositioningLocationProvider *PositioningLocationProvider::replaying(const QString &nmeaLogPath, int timeoutMs,
                                                                    QObject *parent)
{
    return new PositioningLocationProvider(
        [nmeaLogPath](QObject *owner) {
            return QGeoPositionInfoSource::createSource(
                QStringLiteral("nmea"), {{QStringLiteral("nmea.source"), nmeaLogPath}}, owner);
        },
        timeoutMs, parent);
}

bool PositioningLocationProvider::platformHasDefaultSource()
{
    std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createDefaultSource(nullptr));
    return source && source->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
}

void PositioningLocationProvider::requestLocation()
{
    QGeoPositionInfoSource *source = m_factory ? m_factory(this) : nullptr;
    if (!source) {
        QTimer::singleShot(0, this, [this] { emit failed(QStringLiteral("no position source")); });
        return;
    }

    // A source answers once: the first fix or the first error ends it. Queued, because a source
    // may report an error from inside requestUpdate(); the flag keeps a fix and an error queued
    // in the same turn from both reaching the listener.
    auto done = std::make_shared<bool>(false);
    connect(source, &QGeoPositionInfoSource::positionUpdated, this, [this, source, done](const QGeoPositionInfo &info) {
        if (*done)
            return;
        *done = true;
        source->deleteLater();
        if (info.coordinate().isValid())
            emit locationsUpdated({info.coordinate()});
        else
            emit failed(QStringLiteral("invalid fix"));
    }, Qt::QueuedConnection);
    connect(source, &QGeoPositionInfoSource::errorOccurred, this, [this, source, done](QGeoPositionInfoSource::Error error) {
        if (*done)
            return;
        *done = true;
        source->deleteLater();
        emit failed(QStringLiteral("position error %1").arg(int(error)));
    }, Qt::QueuedConnection);
    source->requestUpdate(m_timeoutMs);
}

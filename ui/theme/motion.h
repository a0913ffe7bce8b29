#pragma once

// Spring motion for Qt Quick animations: the damped spring given by its response (the period
// of the undamped swing, in seconds) and damping fraction, as the duration it takes to settle
// and as an easing curve (Easing.BezierSpline) that follows it. QML: the singleton Motion.

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class Motion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Progress of the spring from 0 towards 1 at time seconds after its start.
    [[nodiscard]] static double springValue(double response, double dampingFraction, double seconds);
    // Milliseconds until the spring stays within a thousandth of its target.
    [[nodiscard]] Q_INVOKABLE static int springDuration(double response, double dampingFraction);
    // Control and end points of cubic segments over the settling time, for easing.bezierCurve.
    [[nodiscard]] Q_INVOKABLE static QList<qreal> springCurve(double response, double dampingFraction);
};

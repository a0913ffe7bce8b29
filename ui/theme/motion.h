#pragma once

// Spring motion for Qt Quick: the damped spring given by its response (the period of the
// undamped swing, in seconds) and damping fraction, as its progress over time and the time it
// takes to settle. Views run a linear clock over that time and shape it with springValue, which
// follows the spring exactly, overshoot included. QML: the singleton Motion.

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
    [[nodiscard]] Q_INVOKABLE static double springValue(double response, double dampingFraction, double seconds);
    // Milliseconds until the spring stays within a thousandth of its target.
    [[nodiscard]] Q_INVOKABLE static int springDuration(double response, double dampingFraction);
};

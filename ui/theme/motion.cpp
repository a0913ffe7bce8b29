#include "motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double settledWithin = 0.001;
constexpr int segments = 12;

struct Spring
{
    double omega; // undamped angular frequency
    double zeta; // damping fraction, kept below 1 so the closed form below holds

    Spring(double response, double dampingFraction)
        : omega(2 * std::numbers::pi / std::max(response, 1e-3))
        , zeta(std::clamp(dampingFraction, 0.0, 0.999))
    {
    }

    [[nodiscard]] double decay() const { return zeta * omega; }
    [[nodiscard]] double dampedOmega() const { return omega * std::sqrt(1 - zeta * zeta); }

    [[nodiscard]] double value(double t) const
    {
        const double wd = dampedOmega();
        return 1 - std::exp(-decay() * t) * (std::cos(wd * t) + decay() / wd * std::sin(wd * t));
    }

    [[nodiscard]] double velocity(double t) const
    {
        const double wd = dampedOmega();
        return std::exp(-decay() * t) * (omega * omega / wd) * std::sin(wd * t);
    }

    [[nodiscard]] double settleTime() const
    {
        if (decay() <= 0)
            return 10; // undamped: never settles; cut it off
        const double ratio = decay() / dampedOmega();
        return std::log(std::sqrt(1 + ratio * ratio) / settledWithin) / decay();
    }
};
}

double Motion::springValue(double response, double dampingFraction, double seconds)
{
    return Spring(response, dampingFraction).value(std::max(0.0, seconds));
}

int Motion::springDuration(double response, double dampingFraction)
{
    return static_cast<int>(std::lround(Spring(response, dampingFraction).settleTime() * 1000));
}

QList<qreal> Motion::springCurve(double response, double dampingFraction)
{
    const Spring spring(response, dampingFraction);
    const double total = spring.settleTime();
    QList<qreal> points;
    points.reserve(segments * 6);
    // Each segment is the cubic Hermite piece through two samples with the spring's own slope
    // there, written as its Bezier control points; time is scaled to 0..1 over the settling time.
    const double step = 1.0 / segments;
    for (int i = 0; i < segments; ++i) {
        const double u0 = i * step;
        const double u1 = (i + 1) * step;
        const double v0 = spring.value(u0 * total);
        const double v1 = i + 1 == segments ? 1.0 : spring.value(u1 * total);
        const double m0 = spring.velocity(u0 * total) * total;
        const double m1 = i + 1 == segments ? 0.0 : spring.velocity(u1 * total) * total;
        points << u0 + step / 3 << v0 + m0 * step / 3 << u1 - step / 3 << v1 - m1 * step / 3 << u1 << v1;
    }
    return points;
}

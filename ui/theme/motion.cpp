/*
 * Evaluates a damped spring in closed form, so any moment can be asked for in any order, with no
 * state kept between calls.
 */
#include "motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double settledWithin = 0.001;

struct Spring
{
    double omega; // undamped angular frequency
    double zeta; // damping fraction, kept below 1 so the closed form below holds

    // The limits keep later divisions finite: a response of 0 has no frequency, and a damping of 1
    // would make dampedOmega() zero.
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

    [[nodiscard]] double settleTime() const
    {
        if (decay() <= 0)
            return 10; // undamped: never settles; cut it off
        const double ratio = decay() / dampedOmega();
        // Solves for when the swing's envelope shrinks to settledWithin: response 0.5 with damping
        // 0.8 gives ln(1.667 / 0.001) / 10.05, about 0.738 s.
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

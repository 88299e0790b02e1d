/*
 * Turns uneven real time into a bounded count of fixed steps, carrying the remainder between
 * calls.
 */
#include "host/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace ll {

namespace {
constexpr double kJitter = 0.05;  // of a step
}  // namespace

FrameClock::FrameClock(double step, int maxSteps)
    : step_(step > 0.0 && std::isfinite(step) ? step : 1.0 / 60.0), maxSteps_(maxSteps > 0 ? maxSteps : 1) {}

int FrameClock::advance(double realSeconds) { return advance(realSeconds, maxSteps_); }

int FrameClock::advance(double realSeconds, int maxSteps) {
    maxSteps = std::max(maxSteps, 1);
    if (realSeconds > 0.0 && std::isfinite(realSeconds)) carried_ += realSeconds;
    // With 0.96 of a step carried this gives 1, leaving -0.04 for the next frame to repay.
    const double whole = std::floor(carried_ / step_ + kJitter);
    carried_ -= whole * step_;
    if (whole <= static_cast<double>(maxSteps)) return static_cast<int>(whole);
    // The cap keeps the conversion to an integer in range.
    droppedSteps_ += static_cast<std::int64_t>(std::min(whole - maxSteps, 1.0e15));
    return maxSteps;
}

}  // namespace ll

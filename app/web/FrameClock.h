#pragma once

#include <cmath>

namespace ll {

// The live platform's clock: real time accumulates and runs as whole fixed steps, at most
// `maxSteps` per presented frame; time beyond that is dropped, so after a hitch the app pauses
// rather than racing to catch up. A frame interval within a small tolerance of a whole number of
// steps counts as that number (display refresh jitters by a fraction of a millisecond); the
// difference is carried, so the long-run rate stays exact.
class FrameClock {
public:
    explicit FrameClock(double step, int maxSteps = 15) : step_(step), maxSteps_(maxSteps) {}

    // Adds `seconds` of real time and returns how many steps to run now.
    int advance(double seconds) {
        if (!(seconds > 0.0) || !std::isfinite(seconds)) return 0;
        pending_ += seconds;
        const double whole = std::floor(pending_ / step_ + kTolerance);
        if (whole > maxSteps_) {
            pending_ = 0.0;
            return maxSteps_;
        }
        const int steps = static_cast<int>(whole);
        pending_ -= steps * step_;
        return steps;
    }

    // Forgets the time gathered so far: after a pause the app goes on where it stopped.
    void reset() { pending_ = 0.0; }
    double pending() const { return pending_; }
    double step() const { return step_; }

private:
    static constexpr double kTolerance = 0.05;  // of a step
    double step_;
    int maxSteps_;
    double pending_ = 0.0;
};

}  // namespace ll

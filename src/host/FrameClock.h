#pragma once

#include <cstdint>

namespace ll {

// A live platform's clock: it accumulates the real time between presented frames and tells how many
// whole fixed steps to run now. At most `maxSteps` run per presented frame; whole steps beyond that
// are dropped (after a long stall the app pauses rather than racing to catch up), and the part of a
// step left over waits for the next frame. Display refresh jitters by a fraction of a millisecond,
// so a frame within a twentieth of a step of a whole number of steps counts as that number and the
// difference is carried: the long-run rate stays exact. The core itself never reads a clock.
class FrameClock {
public:
    static constexpr int kMaxStepsPerFrame = 15;

    explicit FrameClock(double step = 1.0 / 60.0, int maxSteps = kMaxStepsPerFrame);

    // Adds the real seconds since the previous presented frame (a negative or non-finite amount
    // counts as none) and returns the number of steps to run for this frame.
    int advance(double realSeconds);
    // The same with another bound on the steps run, for a frame that comes after frames left out
    // on purpose (the stage was quiet) rather than after a stall.
    int advance(double realSeconds, int maxSteps);

    double step() const { return step_; }
    int maxSteps() const { return maxSteps_; }
    // Real time waiting for its next whole step: less than one step (and a little below zero
    // after a frame that came just early).
    double carried() const { return carried_; }
    // Forgets the time gathered so far: after a pause the app goes on where it stopped.
    void reset() { carried_ = 0.0; }
    // Whole steps dropped so far, and the real time they stood for.
    std::int64_t droppedSteps() const { return droppedSteps_; }
    double droppedSeconds() const { return static_cast<double>(droppedSteps_) * step_; }

private:
    double step_;
    int maxSteps_;
    double carried_ = 0.0;
    std::int64_t droppedSteps_ = 0;
};

}  // namespace ll

// The live platform's clock: whole fixed steps from real frame times, at most 15 a presented frame.
// Driven by it, the app gives the same trace as fixed stepping when inputs come by simulated time.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host/FrameClock.h"
#include "support/LessonWorld.h"

namespace ll {
namespace {

struct ClockCase {
    const char* what;
    std::vector<double> frameSeconds;
    std::vector<int> steps;
    std::int64_t dropped;
};

TEST(FrameClock, RunsWholeStepsAndDropsWhatIsBeyondFifteen) {
    const double s = 1.0 / 60.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<ClockCase> cases = {
        {"a 60 Hz display", {s, s, s, s}, {1, 1, 1, 1}, 0},
        {"a 60 Hz display with jitter", {0.0162, 0.0171, 0.0166}, {1, 1, 1}, 0},
        {"a 30 Hz display", {2 * s, 2 * s}, {2, 2}, 0},
        {"a 120 Hz display", {s / 2, s / 2, s / 2, s / 2}, {0, 1, 0, 1}, 0},
        {"25 frames a second", {0.04, 0.04, 0.04, 0.04, 0.04}, {2, 2, 3, 2, 3}, 0},
        {"a quarter second is fifteen steps", {0.25, s}, {15, 1}, 0},
        {"a second's stall", {1.0, s}, {15, 1}, 45},
        {"a stall with a part step left", {1.0 + s / 2, s / 2}, {15, 1}, 45},
        {"no time, or none that makes sense",
         {0.0, -1.0, nan, std::numeric_limits<double>::infinity(), s},
         {0, 0, 0, 0, 1},
         0},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.what);
        FrameClock clock;
        std::vector<int> steps;
        for (double dt : c.frameSeconds) steps.push_back(clock.advance(dt));
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(clock.droppedSteps(), c.dropped);
        EXPECT_LT(clock.carried(), clock.step());
    }
}

TEST(FrameClock, KeepsTheLongRunRateExactUnderJitterAndForgetsAPause) {
    FrameClock clock;
    int steps = 0;
    for (int i = 0; i < 6000; ++i) steps += clock.advance(1.0 / 60.0 + (i % 2 ? 0.0007 : -0.0007));
    EXPECT_EQ(steps, 6000);
    clock.advance(0.01);
    clock.reset();
    EXPECT_EQ(clock.carried(), 0.0);
    EXPECT_EQ(clock.advance(0.01), 0);
}

// An input by simulated time, as a script gives it.
struct TimedInput {
    double time;
    InputEvent input;
};

std::vector<TimedInput> inputs() {
    auto tap = [](double t, const char* target) {
        return TimedInput{t, {InputEvent::Kind::Tap, target, 0, 0, "test"}};
    };
    auto back = [](double t) { return TimedInput{t, {InputEvent::Kind::Back, {}, 0, 0, "test"}}; };
    return {tap(0.5, "Menu/Canvas/ABC"),
            tap(1.5, "SelectA"),
            tap(3.0, "ZoomOut"),
            tap(5.0, "Play"),
            tap(6.2, "Stop"),
            back(7.0),
            tap(8.0, "Menu/Canvas/Shapes"),
            tap(9.0, "SelectCircle"),
            tap(10.5, "ZoomOut"),
            tap(12.0, "Play"),
            back(20.0),
            tap(21.0, "Menu/Canvas/123"),
            tap(22.0, "SelectTwo"),
            back(30.0)};
}

// Plays the lesson fixtures for `totalSteps` steps, as many a presented frame as `stepsNow` says,
// each input delivered in the first step whose time is at least its time. Returns the trace.
std::vector<std::string> play(int totalSteps, const std::function<int()>& stepsNow) {
    test::LessonWorld t(WorldOptions{1.0 / 60.0, 0.5});
    const std::vector<TimedInput> schedule = inputs();
    std::size_t next = 0;
    t.world.loadSceneNow("Main Menu");
    int done = 0;
    while (done < totalSteps) {
        for (int n = stepsNow(); n > 0 && done < totalSteps; --n, ++done) {
            while (next < schedule.size() && schedule[next].time <= t.world.nextFrameTime() + 1e-9)
                t.world.queueInput(schedule[next++].input);
            t.world.step();
        }
    }
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
    return t.trace;
}

TEST(FrameClock, RandomFrameTimesUpToAQuarterSecondGiveTheFixedStepTrace) {
    const int total = 60 * 32;
    const std::vector<std::string> fixed = play(total, [] { return 1; });
    ASSERT_GT(fixed.size(), 200u);

    std::mt19937_64 random(7);
    FrameClock clock;
    int presented = 0, most = 0;
    const std::vector<std::string> live = play(total, [&] {
        const double ms = 1.0 + static_cast<double>(random() % 250'000) / 1000.0;  // 1 to 250 ms
        const int n = clock.advance(ms / 1000.0);
        ++presented;
        most = std::max(most, n);
        return n;
    });
    EXPECT_EQ(live, fixed);
    EXPECT_EQ(clock.droppedSteps(), 0);
    EXPECT_EQ(most, 15);
    EXPECT_GT(presented, 100);
}

TEST(FrameClock, HitchesDropTimeButInputsBySimulatedTimeStillLandInTheirFrames) {
    const int total = 60 * 32;
    const std::vector<std::string> fixed = play(total, [] { return 1; });

    std::mt19937_64 random(11);
    FrameClock clock;
    double real = 0.0;
    int steps = 0;
    const std::vector<std::string> live = play(total, [&] {
        // Mostly smooth frames, and now and then a stall of up to two seconds.
        const double dt = random() % 20 == 0 ? 0.25 + static_cast<double>(random() % 1750) / 1000.0 : 1.0 / 60.0;
        real += dt;
        const int n = clock.advance(dt);
        EXPECT_LE(n, FrameClock::kMaxStepsPerFrame);
        steps += n;
        return n;
    });
    EXPECT_EQ(live, fixed);
    EXPECT_GT(clock.droppedSteps(), 0);
    // Every second of real time is run, dropped or carried.
    EXPECT_NEAR(real, (steps + clock.droppedSteps()) * clock.step() + clock.carried(), 1e-6);
}

}  // namespace
}  // namespace ll

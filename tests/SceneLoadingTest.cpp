// Scene loading in the engine layer: at once and in the background, both in one frame, a scene
// that fails, and the bound on background loads.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "json/StrictJson.h"
#include "support/Probe.h"
#include "support/TestWorld.h"

namespace ll {
namespace {

using test::Probe;
using test::ProbeHub;
using test::TestWorld;

// Steps a world frame by frame and checks when a requested scene takes the place of the running
// one. Each test installs the probe component in the registry, adds its scenes as JSON text and
// starts Menu at frame 0. Loads are asked for either inside M's update, through a hook keyed by
// object name, or directly between frames. The outcome is read from the world's state, from the
// hub's "FRAME OBJECT CALLBACK" entries, from the JSON trace and from the error list. A scene has
// to be added before a load names it, otherwise the load ends as an error.
constexpr const char* kMenu = R"({"scene": "Menu", "objects": [{"name": "M", "components": [{"type": "Probe"}]}]})";
constexpr const char* kLesson = R"({"scene": "Lesson", "objects": [{"name": "L", "components": [{"type": "Probe"}]}]})";

TEST(Loading, AtOnceReplacesTheSceneAtTheNextFrame) {
    TestWorld t;
    ProbeHub hub;
    hub.install(t.registry);
    t.addScene("Menu", kMenu);
    t.addScene("Lesson", kLesson);
    t.start("Menu");
    hub.update["M"] = [](Probe& p) {
        if (p.world().frame() == 3) p.world().loadSceneNow("Lesson");
    };
    // Start leaves the world at frame 0, so this runs frames 1 to 3 and the hook fires in the last
    // of them.
    t.frames(3);
    EXPECT_EQ(t.world.sceneName(), "Menu");  // the rest of frame 3 still runs the old scene
    t.frames(1);
    EXPECT_EQ(t.world.sceneName(), "Lesson");
    // The load line carries the frame of the request, not of the replacement: 3/60 s = 0.050,
    // while the scene line below comes at 4/60 s = 0.067.
    EXPECT_EQ(t.traceWith({"\"load\""}),
              (std::vector<std::string>{R"({"t":0.000,"frame":0,"ev":"load","name":"Menu","mode":"now"})",
                                        R"({"t":0.050,"frame":3,"ev":"load","name":"Lesson","mode":"now"})"}));
    EXPECT_EQ(t.traceWith({"\"scene\""}).back(), R"({"t":0.067,"frame":4,"ev":"scene","name":"Lesson"})");
    // The new scene wakes, starts and updates within one frame, and the list has no entry of M, so
    // the two scenes never share a frame.
    EXPECT_EQ(hub.frame(4), (std::vector<std::string>{"4 L Awake", "4 L Start", "4 L Update"}));
}

// One row of the table. requestTime is requestFrame / 60 in seconds, written as the trace prints
// it, with three decimals: frame 5 gives "0.083". replacedFrame is the first frame after the
// request whose time is not before the request time plus delay.
struct BackgroundCase {
    double delay;
    int requestFrame;
    const char* requestTime;
    int replacedFrame;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BackgroundCase; without it a failing case would be shown as raw bytes.
void PrintTo(const BackgroundCase& c, std::ostream* os) {
    *os << "a load of " << c.delay << " s asked in frame " << c.requestFrame << " replaces the scene in frame "
        << c.replacedFrame;
}

class BackgroundLoad : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(BackgroundLoad, ReplacesAtTheFirstFrameBoundaryAfterReady) {
    const BackgroundCase c = GetParam();
    WorldOptions options;
    options.backgroundLoadDelay = c.delay;
    TestWorld t(options);
    ProbeHub hub;
    hub.install(t.registry);
    t.addScene("Menu", kMenu);
    t.addScene("Lesson", kLesson);
    t.start("Menu");
    hub.update["M"] = [&](Probe& p) {
        if (p.world().frame() == c.requestFrame) p.world().loadSceneInBackground("Lesson");
    };
    // Stops one frame short, so that the checks on both sides of the boundary pin the exact frame:
    // a load that came early would fail here, a late one after the next step.
    t.frames(c.replacedFrame - 1);
    EXPECT_EQ(t.world.sceneName(), "Menu");
    EXPECT_TRUE(t.world.loadPending());
    EXPECT_TRUE(hub.has(std::to_string(c.replacedFrame - 1) + " M Update"));
    t.frames(1);
    EXPECT_EQ(t.world.sceneName(), "Lesson");
    EXPECT_FALSE(t.world.loadPending());
    EXPECT_EQ(t.traceWith({"\"load\""}).back(), "{\"t\":" + std::string(c.requestTime) +
                                                    ",\"frame\":" + std::to_string(c.requestFrame) +
                                                    ",\"ev\":\"load\",\"name\":\"Lesson\",\"mode\":\"background\"}");
    // The comma closes the number, so that frame 6 does not also match 60 or 61.
    EXPECT_NE(t.traceWith({"\"scene\"", "\"frame\":" + std::to_string(c.replacedFrame) + ","}).size(), 0u);
}

// The last row asks at 1/60 s and is ready at 61/60 s, which is frame 61.
INSTANTIATE_TEST_SUITE_P(Delays, BackgroundLoad,
                         ::testing::Values(BackgroundCase{0.0, 5, "0.083", 6},    // ready at once: the next frame
                                           BackgroundCase{0.5, 5, "0.083", 35},   // 5/60 + 0.5 s = frame 35 exactly
                                           BackgroundCase{0.51, 5, "0.083", 36},  // just after frame 35
                                           BackgroundCase{1.0, 1, "0.017", 61}),
                         [](const auto& info) {
                             // Test names must be unique and made of letters and digits, hence
                             // whole milliseconds: 0.5 s from frame 5 gives Delay500msFromFrame5.
                             // Two rows with the same frame and delays less than a millisecond
                             // apart could clash.
                             return "Delay" + std::to_string(static_cast<int>(info.param.delay * 1000)) +
                                    "msFromFrame" + std::to_string(info.param.requestFrame);
                         });

// A load at once and a background load asked for in one frame, in either order: the scene to load
// at once comes first, at the next frame; the background one is still pending and replaces it at
// the first frame after that in which it is ready.
TEST(Loading, AtOnceAndInTheBackgroundInOneFrameEachReplaceTheSceneAtOnceFirst) {
    struct Case {
        bool atOnceFirst;
        double delay;
        // The frame in which Other replaces Lesson. With no delay it is ready for frame 4, but
        // Lesson takes that one, so 5; with 0.5 s it is 3 + 30 = 33.
        int backgroundFrame;
    };
    for (const Case& c : {Case{true, 0.0, 5}, Case{false, 0.0, 5}, Case{true, 0.5, 33}, Case{false, 0.5, 33}}) {
        SCOPED_TRACE(std::string(c.atOnceFirst ? "at once first" : "background first") + ", a load of " +
                     std::to_string(c.delay) + " s");
        WorldOptions options;
        options.backgroundLoadDelay = c.delay;
        TestWorld t(options);
        ProbeHub hub;
        hub.install(t.registry);
        t.addScene("Menu", kMenu);
        t.addScene("Lesson", kLesson);
        t.addScene("Other", R"({"scene": "Other", "objects": [{"name": "O", "components": [{"type": "Probe"}]}]})");
        t.start("Menu");
        hub.update["M"] = [&c](Probe& p) {
            if (p.world().frame() != 3) return;
            if (c.atOnceFirst) p.world().loadSceneNow("Lesson");
            p.world().loadSceneInBackground("Other");
            if (!c.atOnceFirst) p.world().loadSceneNow("Lesson");
        };
        // Runs five frames past the last expected change, so that a scene loaded twice would show
        // up as an extra entry in the list.
        t.frames(c.backgroundFrame + 5);
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
        EXPECT_EQ(t.world.sceneName(), "Other");
        EXPECT_FALSE(t.world.loadPending());
        std::vector<std::string> changes;  // "FRAME NAME" of every scene change
        for (const std::string& line : t.traceWith({"\"ev\":\"scene\""})) {
            JsonDocument doc;
            ASSERT_FALSE(parseStrictJson(line, doc));
            const JsonValue& j = doc.root();
            changes.push_back(std::to_string(j["frame"].get<int>()) + " " + j["name"].get<std::string>());
        }
        EXPECT_EQ(changes,
                  (std::vector<std::string>{"0 Menu", "4 Lesson", std::to_string(c.backgroundFrame) + " Other"}));
        EXPECT_TRUE(hub.has(std::to_string(c.backgroundFrame - 1) + " L Update"));
        EXPECT_TRUE(hub.has(std::to_string(c.backgroundFrame) + " O Awake"));
    }
}

TEST(Loading, ASceneThatFailsLeavesTheRunningOneAndReportsTheFault) {
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "background" : "at once");
        TestWorld t;
        ProbeHub hub;
        hub.install(t.registry);
        t.addScene("Menu", kMenu);
        t.addScene("Broken", R"({"scene": "Broken", "objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
        t.start("Menu");
        // Taken before the failing requests, so the later check is on this very object and not on
        // one looked up afresh.
        Ref<Object> m = &t.object("M");
        if (background)
            t.world.loadSceneInBackground("Broken");
        else
            t.world.loadSceneNow("Broken");
        t.world.loadSceneNow("Missing");
        t.frames(3);
        EXPECT_EQ(t.world.sceneName(), "Menu");
        EXPECT_TRUE(m);
        EXPECT_FALSE(t.world.loadPending());
        EXPECT_TRUE(hub.has("3 M Update"));
        // The whole list is compared: each fault is reported once, in the order of the requests,
        // and reads the same for both kinds of load.
        EXPECT_EQ(t.errors, (std::vector<std::string>{"Broken.json: X: unknown component type 'Nope'",
                                                      "scenes: Missing: no scene of that name"}));
    }
}

// A flood of requests in one frame (a script of thousands of taps on one button) holds at most a
// bounded number of built scenes; the rest are reported and dropped, and the app goes on.
TEST(Loading, TheQueueOfBackgroundLoadsIsBounded) {
    TestWorld t;
    ProbeHub hub;
    hub.install(t.registry);
    t.addScene("Menu", kMenu);
    t.start("Menu");
    for (int i = 0; i < 1000; ++i) t.world.loadSceneInBackground("Menu");
    // Counted before a frame has run, so excess loads are reported within the call itself: 1000 -
    // 64 = 936 errors. The text below spells out the 64 and has to change with the constant.
    ASSERT_EQ(t.errors.size(), 1000 - World::kMaxBackgroundLoads);
    EXPECT_EQ(t.errors.front(), "scenes: Menu: 64 scenes are loading already; this load is dropped");
    // 65 frames are enough for the 64 accepted loads even at one replacement a frame.
    t.frames(int(World::kMaxBackgroundLoads) + 1);
    EXPECT_FALSE(t.world.loadPending());
    EXPECT_EQ(t.world.sceneName(), "Menu");
}

}  // namespace
}  // namespace ll

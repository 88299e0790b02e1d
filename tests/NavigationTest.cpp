// Going from the menu to a lesson behind the loading overlay, back to the menu, and out of the app.

#include <gtest/gtest.h>

#include "lesson/EnglishAlphaModels.h"
#include "navigation/maincanvasscript.h"
#include "scene/BGAudio.h"
#include "support/LessonWorld.h"

namespace ll {
namespace {

using Effects = std::vector<std::string>;

TEST(Navigation, ALessonReadyWithinThreeSecondsReplacesTheMenuBeforeTheOverlayIsHidden) {
    test::LessonWorld t;
    t.start("Main Menu");
    t.tap("Menu/Canvas/ABC");  // frame 1
    EXPECT_EQ(t.effects(1), (Effects{"tap Menu/Canvas/ABC ok", "load ABC Level background",
                                     "image Menu/Overlay/Loading on", "image Menu/Overlay/Loading/Fill on"}));
    t.runUntil(5.0);
    EXPECT_EQ(t.firstFrame({"\"scene\"", "ABC Level"}), 2);
    EXPECT_EQ(t.count({"\"image\"", "Overlay", "false"}), 0u) << "the routine ended with the menu";
}

TEST(Navigation, ALessonThatTakesLongerHasItsOverlayHiddenAtThreeSeconds) {
    WorldOptions options = test::lessonOptions();
    options.backgroundLoadDelay = 5.0;
    test::LessonWorld t(options);
    t.start("Main Menu");
    t.runUntil(200.0 / 64);  // past the menu's own 3 s routine, which hides an overlay not shown
    EXPECT_EQ(t.count({"\"image\""}), 0u);
    t.tap("Menu/Canvas/123");  // frame 201
    t.runUntil(10.0);
    EXPECT_EQ(t.effects(201 + 192), (Effects{"image Menu/Overlay/Loading off", "image Menu/Overlay/Loading/Fill off"}));
    EXPECT_EQ(t.firstFrame({"\"scene\"", "123 level"}), 201 + 320);
    EXPECT_EQ(t.world.sceneName(), "123 level");
}

// A delay as written (decimal) over a frame rate, and the whole steps after which it is due:
// ceil(delay * fps), counted in exact whole numbers.
struct DelayCase {
    const char* delay;
    std::int64_t thousandths;  // the delay in thousandths of a second
};
constexpr DelayCase kDelays[] = {{"0.1", 100}, {"0.7", 700}, {"1.1", 1100}, {"2.2", 2200}, {"1.05", 1050}};

std::int64_t stepsFor(std::int64_t thousandths, int fps) { return (thousandths * fps + 999) / 1000; }

class TimingOnEveryRate : public ::testing::TestWithParam<int> {};

// The overlay's hide waits a delay that the menu and the launchers give in seconds; a delay that
// falls on a frame ends in that frame at every rate.
TEST_P(TimingOnEveryRate, AWaitEndsInTheFrameItFallsOn) {
    const int fps = GetParam();
    for (const DelayCase& c : kDelays) {
        SCOPED_TRACE(std::string(c.delay) + " s at " + std::to_string(fps) + " fps");
        test::LessonWorld t(WorldOptions{1.0 / fps});
        t.start("Main Menu");
        Component& canvas = t.component<maincanvasscript>("Menu/Canvas");
        const LoadingOverlay overlay = t.component<maincanvasscript>("Menu/Canvas").overlay();
        overlay.Loadingobject->setEnabled(true);
        t.world.startRoutine(canvas, Disappear(std::stod(c.delay), overlay));
        t.frames(static_cast<int>(stepsFor(c.thousandths, fps)) + 1);
        EXPECT_EQ(t.firstFrame({"\"image\"", "Menu/Overlay/Loading\"", "false"}), stepsFor(c.thousandths, fps));
    }
}

// A background load held by a delay replaces the scene at the first frame boundary at or after it.
TEST_P(TimingOnEveryRate, ALoadDelayEndsInTheFrameItFallsOn) {
    const int fps = GetParam();
    for (const DelayCase& c : kDelays) {
        SCOPED_TRACE(std::string(c.delay) + " s at " + std::to_string(fps) + " fps");
        test::LessonWorld t(WorldOptions{1.0 / fps, std::stod(c.delay)});
        t.start("Main Menu");
        t.tap("Menu/Canvas/ABC");  // frame 1
        t.frames(static_cast<int>(stepsFor(c.thousandths, fps)) + 2);
        EXPECT_EQ(t.firstFrame({"\"scene\"", "ABC Level"}), 1 + stepsFor(c.thousandths, fps));
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, TimingOnEveryRate, ::testing::Values(24, 25, 30, 50, 60, 75, 100, 120, 144, 240),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "fps"; });

// A toddler's double tap on a lesson button: the lesson is asked for once, and what the child begins
// in it is not wiped out by a second copy of the scene.
TEST(Navigation, WhileALessonLoadsFurtherLessonButtonsDoNothing) {
    struct Case {
        const char* second;
        const char* why;
    };
    for (const Case& c :
         {Case{"Menu/Canvas/ABC", "the same button twice"}, Case{"Menu/Canvas/Shapes", "another lesson"}}) {
        SCOPED_TRACE(c.why);
        WorldOptions options = test::lessonOptions();
        options.backgroundLoadDelay = 0.6;
        test::LessonWorld t(options);
        t.start("Main Menu");
        t.runUntil(0.5 - 1.0 / 64);
        t.tap("Menu/Canvas/ABC");  // 0.5 s
        t.runUntil(0.7 - 1.0 / 64);
        t.tap(c.second);  // 0.7 s, the lesson still loading
        t.runUntil(1.2 - 1.0 / 64);
        ASSERT_EQ(t.world.sceneName(), "ABC Level");
        t.tap("SelectA");  // the child starts a close-up in the lesson
        t.runUntil(2.5);
        EXPECT_EQ(t.count({"\"load\""}), 2u) << "the menu's own load, then one lesson";
        EXPECT_EQ(t.count({"\"scene\"", "ABC Level"}), 1u);
        EXPECT_EQ(t.count({"\"scene\"", "Shapes level"}), 0u);
        EXPECT_EQ(t.world.sceneName(), "ABC Level");
        EXPECT_TRUE(t.component<EnglishAlphaModels>("Level/Models").runUpdateExampleFlag()) << "the close-up goes on";
    }
}

// The menu fixture with its overlay shown as it comes up.
std::string menuWithTheOverlayShown() {
    return test::editedFixture("lessons/menu.json", [](test::JsonDoc& j) {
        test::JsonNode& overlay = test::named(test::named(j["objects"], "Menu")["children"], "Overlay");
        test::set(j, overlay, "/children/0/components/1/enabled", test::JsonNode(true));
        test::set(j, overlay, "/children/0/children/0/components/1/enabled", test::JsonNode(true));
    });
}

// A menu whose overlay shows as it comes up: the menu's own timer hides it 3 s after the start, in
// the frame whose time reaches 3 s, and not before.
TEST(Navigation, TheMenuHidesAnOverlayShownAtItsStartAfterThreeSeconds) {
    test::LessonWorld t;
    t.addScene("Main Menu", menuWithTheOverlayShown());
    t.start("Main Menu");
    ASSERT_TRUE(t.component<Image>("Menu/Overlay/Loading").enabled());
    t.runUntil(5.0);
    EXPECT_EQ(t.effects(192), (Effects{"image Menu/Overlay/Loading off", "image Menu/Overlay/Loading/Fill off"}));
    EXPECT_EQ(t.count({"\"image\""}), 2u);
}

// The menu's own 3 s timer leaves alone an overlay that a lesson button showed later: the overlay
// stays until the lesson replaces the menu.
TEST(Navigation, TheMenusTimerHidesTheOverlayOnlyIfNoLessonIsLoading) {
    WorldOptions options = test::lessonOptions();
    options.backgroundLoadDelay = 2.0;
    test::LessonWorld t(options);
    t.start("Main Menu");
    t.runUntil(2.5 - 1.0 / 64);
    t.tap("Menu/Canvas/ABC");  // 2.5 s: the overlay shows
    t.runUntil(5.0);
    EXPECT_EQ(t.firstFrame({"\"scene\"", "ABC Level"}), 4.5 * 64);
    EXPECT_EQ(t.count({"\"image\"", "Overlay", "false"}), 0u) << "hidden before the lesson came";
}

TEST(Navigation, PlaybackLoadsTheMenuAtOnceWithNoOverlay) {
    test::LessonWorld t;
    t.start("Shapes level");
    t.tap("Back");
    EXPECT_EQ(t.effects(1), (Effects{"tap Canvas/Back ok", "load Main Menu now"}));
    t.runUntil(4.0);
    EXPECT_EQ(t.world.sceneName(), "Main Menu");
    EXPECT_EQ(t.firstFrame({"\"scene\"", "Main Menu"}), 2);
    EXPECT_EQ(t.count({"\"image\"", "Overlay"}), 0u);
}

// The back key in the menu ends the app: in any frame, and in frame 192 (3 s), where the menu's
// routine is due to hide the overlay. Quitting comes first; the routine never runs, and nothing is
// traced after the quit.
TEST(Navigation, TheBackKeyInTheMenuEndsTheApp) {
    for (long frame : {4, 192}) {
        SCOPED_TRACE("the back key in frame " + std::to_string(frame));
        test::LessonWorld t;
        t.addScene("Main Menu", menuWithTheOverlayShown());
        t.start("Main Menu");
        t.frames(static_cast<int>(frame - 1));
        t.back();
        ASSERT_EQ(t.now(), frame);
        EXPECT_TRUE(t.world.quitRequested());
        EXPECT_EQ(t.effects(frame), (Effects{"back", "quit"}));
        t.frames(10);
        EXPECT_EQ(test::LessonWorld::effect(t.trace.back()), "quit");
        EXPECT_TRUE(t.component<Image>("Menu/Overlay/Loading").enabled());
    }
}

TEST(Navigation, MenuAndLessonsKeepOneMusicHolderPlayingThroughout) {
    test::LessonWorld t;
    t.start("Main Menu");
    BGAudio* holder = BGAudio::Instance();
    ASSERT_NE(holder, nullptr);
    t.tap("Menu/Canvas/ABC");
    t.frames(2);
    t.tap("SelectA");
    t.frames(40);
    ASSERT_FLOAT_EQ(t.musicVolume(), 0.1f);
    t.back();  // out of a close-up with the music down
    t.frames(2);
    ASSERT_EQ(t.world.sceneName(), "Main Menu");
    EXPECT_FLOAT_EQ(t.musicVolume(), 1.0f);
    t.tap("Menu/Canvas/Colors");
    t.frames(2);
    ASSERT_EQ(t.world.sceneName(), "Colors level");
    t.tap("Play");
    t.frames(40);
    EXPECT_FLOAT_EQ(t.musicVolume(), 0.1f);
    t.tap("Stop");
    t.tap("Back");
    t.frames(2);
    ASSERT_EQ(t.world.sceneName(), "Main Menu");
    EXPECT_EQ(BGAudio::Instance(), holder);
    EXPECT_EQ(t.world.keptRoots().size(), 1u);
    EXPECT_EQ(t.count({"\"audio\"", "\"Music\""}), 1u) << "started once, never stopped";
    EXPECT_EQ(t.component<AudioSource>("Music").volume(), 1.0f);
}

}  // namespace
}  // namespace ll

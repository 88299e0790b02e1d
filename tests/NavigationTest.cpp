// Going from the menu to a lesson behind the loading overlay, back to the menu, and out of the app.

#include <gtest/gtest.h>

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

TEST(Navigation, TheBackKeyInTheMenuEndsTheApp) {
    test::LessonWorld t;
    t.start("Main Menu");
    t.frames(3);
    t.back();
    EXPECT_TRUE(t.world.quitRequested());
    EXPECT_EQ(t.effects(t.now()), (Effects{"back", "quit"}));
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

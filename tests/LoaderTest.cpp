/*
 * Starts a one-object scene from inline JSON and checks that it loads without errors and that its
 * enabled audio source plays.
 */
#include <gtest/gtest.h>

#include "host/AudioSource.h"
#include "support/TestWorld.h"

namespace ll {
namespace {

TEST(Loader, BuildsASmallSceneAndStartsItsEnabledSources) {
    test::TestWorld t;
    t.addScene("S", R"({"scene": "S", "clips": {"beep": {"length": 1.0}},
      "objects": [{"name": "Root", "components": [{"type": "AudioSource", "clip": "beep", "enabled": true}]}]})");
    t.start("S");
    // front() is read only on failure, when the list has an entry.
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    EXPECT_EQ(t.world.sceneName(), "S");
    EXPECT_TRUE(t.component<AudioSource>("Root").isPlaying());
}

}  // namespace
}  // namespace ll

#include <gtest/gtest.h>

#include "content/SceneLoader.h"
#include "host/World.h"

namespace ll {
namespace {

TEST(Loader, BuildsASmallScene) {
    ComponentRegistry registry = makeStandardRegistry();
    const char* text = R"({"scene": "S", "clips": {"beep": {"length": 1.0}},
      "objects": [{"name": "Root", "components": [{"type": "AudioSource", "clip": "beep", "enabled": true}]}]})";
    SceneLoad load = parseScene(text, "s.json", ".", registry);
    ASSERT_TRUE(load.errors.empty()) << load.errors.front();
    ASSERT_TRUE(load.blueprint);
    EXPECT_EQ(load.blueprint->name, "S");
}

}  // namespace
}  // namespace ll

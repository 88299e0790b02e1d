// Every tap gets a visible answer from the platform: a ripple where the finger landed, over
// everything, and a wiggle of the lesson item under it; neither reaches the world or its trace.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "CairoRenderer.h"
#include "Cli.h"
#include "host/Button.h"
#include "render/DrawList.h"
#include "render/TapFeedback.h"
#include "support/CliRun.h"
#include "support/TestWorld.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

// A lesson item (a button without an image) with a picture of its own and a child picture beside
// it; a control (a button with an image); a backdrop under everything.
constexpr const char* kScene = R"({"scene": "Taps", "objects": [
  {"name": "Backdrop", "transform": {"x": 640, "y": 360}, "components": [{"type": "Shape", "shape": "rectangle", "size": [1280, 720], "layer": -10}]},
  {"name": "Item", "transform": {"x": 300, "y": 300}, "components": [{"type": "Button"}, {"type": "Shape", "shape": "circle", "size": 100}],
   "children": [{"name": "Thing", "transform": {"x": 150}, "components": [{"type": "Shape", "shape": "rectangle", "size": 80}]}]},
  {"name": "Control", "transform": {"x": 900, "y": 300}, "components": [{"type": "Image"}, {"type": "Button"},
    {"type": "Shape", "shape": "circle", "size": 100}]}]})";

class TapFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.addScene("Taps", kScene);
        t.start("Taps");
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
        buildDrawList(t.world, rest);
    }
    // The list as the platform shows it `seconds` after the tap.
    DrawList shownAfter(double seconds) {
        DrawList list;
        buildDrawList(t.world, list);
        feedback.decorate(list, 1.0 + seconds);
        return list;
    }
    test::TestWorld t;
    DrawList rest;
    TapFeedback feedback;
};

TEST_F(TapFeedbackTest, ARippleGrowsAndFadesOverEverythingWhereTheFingerLandedAndThenIsGone) {
    feedback.tapped(640, 600, 1.0, rest);  // on the backdrop: no button takes it
    EXPECT_EQ(shownAfter(-0.01).items.size(), rest.items.size()) << "nothing before the tap's frame";
    float lastSize = 0.0f, lastOpacity = 1.0f;
    for (double age : {0.0, 0.1, 0.2, 0.4}) {
        const DrawList list = shownAfter(age);
        ASSERT_GT(list.items.size(), rest.items.size()) << age;
        const DrawItem& ring = list.items.back();
        EXPECT_EQ(ring.object, nullptr);
        EXPECT_EQ(ring.look.layer, TapFeedback::kLayer);
        EXPECT_FLOAT_EQ(ring.world.e, 640.0f);
        EXPECT_FLOAT_EQ(ring.world.f, 600.0f);
        EXPECT_GT(ring.look.width, lastSize) << age;
        EXPECT_LT(ring.opacity, lastOpacity + (age == 0.0 ? 1e-6f : 0.0f)) << age;
        lastSize = ring.look.width;
        lastOpacity = ring.opacity;
    }
    EXPECT_EQ(shownAfter(TapFeedback::kRippleSeconds + 1e-3).items.size(), rest.items.size());
    EXPECT_TRUE(feedback.idle(1.0 + TapFeedback::kWiggleSeconds));
}

TEST_F(TapFeedbackTest, ATapOnAnItemOrItsChildWigglesItWithItsPicturesAboutItsMiddle) {
    struct Case {
        const char* what;
        float x, y;
        bool wiggles;
    };
    const Case cases[] = {{"the item's own picture", 300, 300, true},
                          {"its child's picture", 450, 300, true},
                          {"a control", 900, 300, false},
                          {"the backdrop", 640, 600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        feedback = TapFeedback{};
        feedback.tapped(c.x, c.y, 1.0, rest);
        const DrawList list = shownAfter(0.05);
        int turned = 0;
        for (std::size_t i = 0; i < rest.items.size(); ++i) {
            const DrawItem& now = list.items[i];
            const DrawItem& before = rest.items[i];
            ASSERT_EQ(now.object, before.object);
            const bool moved = std::fabs(now.world.b - before.world.b) > 1e-4f;
            turned += moved;
            if (moved && now.object->name() == "Item") {
                EXPECT_NEAR(now.world.e, 300.0f, 1e-3f) << "it turns about its own middle";
            }
            if (moved && now.object->name() == "Thing") {
                EXPECT_NE(now.world.f, before.world.f) << "the child swings round the item";
            }
        }
        EXPECT_EQ(turned, c.wiggles ? 2 : 0) << "the item and its child, or nothing";
        const DrawList later = shownAfter(TapFeedback::kWiggleSeconds + 1e-3);
        for (std::size_t i = 0; i < rest.items.size(); ++i)
            EXPECT_FLOAT_EQ(later.items[i].world.b, rest.items[i].world.b);
    }
}

// The simulator's frames show the ripple, and recording them leaves the trace as it was.
TEST(TapFeedbackFrames, ThePngFramesShowATapAndTheTraceIsTheSameWithAndWithoutThem) {
    const fs::path dir = fs::temp_directory_path() / ("ll-taps-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string demo = std::string(LL_FIXTURES) + "/demo";
    const std::string script = (dir / "taps.txt").string();
    std::ofstream(script) << "at 0.5 tap-at 640 700\n";

    const CliRun plain =
        cli({"simulate", "--content", demo, "--start", "Demo Pictures", "--script", script, "--until", "0.7"});
    const CliRun framed = cli({"simulate", "--content", demo, "--start", "Demo Pictures", "--script", script, "--until",
                               "0.7", "--frames", (dir / "frames").string(), "--frame-every", "0.1"});
    ASSERT_EQ(plain.code, 0) << plain.err;
    ASSERT_EQ(framed.code, 0) << framed.err;
    EXPECT_EQ(plain.out, framed.out);

    // The frame at 0.6 s against the one at 0.4 s: the ring's orange lies 0.1 s after the tap on
    // a circle of some 37 units round the point, the point itself shows the stage through it.
    std::string error;
    const RenderedImage before = readPng(dir / "frames" / "frame-00004.png", error);
    const RenderedImage after = readPng(dir / "frames" / "frame-00006.png", error);
    ASSERT_TRUE(error.empty()) << error;
    int changed = 0;
    for (int dx = -45; dx <= 45; ++dx) {
        const Rgba p = before.at(640 + dx, 700), q = after.at(640 + dx, 700);
        changed += p.r != q.r || p.g != q.g || p.b != q.b;
    }
    EXPECT_GT(changed, 4) << "the ring crosses the row through the point";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ll

#include <gtest/gtest.h>

#include "host/Animator.h"
#include "host/Button.h"
#include "render/DrawList.h"
#include "render/HitTest.h"
#include "support/TestWorld.h"

namespace ll {
namespace {

// Under (200 x 200) and Over (100 x 100) overlap at (300, 300); Over is drawn later. Round is a
// circle; Raised comes first in the tree but on a higher layer; Glass is a picture without a button
// over everything; Mover's clip carries it 500 units to the right.
constexpr const char* kButtons = R"({"scene": "Buttons",
  "controllers": {"move": {"states": [{"name": "Still", "length": 1},
    {"name": "Away", "length": 1, "clip": {"keys": [{"at": 0, "x": 500}]}}]}},
  "objects": [
    {"name": "Raised", "transform": {"x": 700, "y": 100}, "components": [{"type": "Button"},
      {"type": "Shape", "shape": "rectangle", "size": 100, "layer": 2}]},
    {"name": "Round", "transform": {"x": 100, "y": 100}, "components": [{"type": "Button"},
      {"type": "Shape", "shape": "circle", "size": 100}]},
    {"name": "Under", "transform": {"x": 300, "y": 300}, "components": [{"type": "Button"},
      {"type": "Shape", "shape": "rectangle", "size": 200}]},
    {"name": "Over", "transform": {"x": 300, "y": 300}, "components": [{"type": "Button"}, {"type": "Image"},
      {"type": "Shape", "shape": "rectangle", "size": 100}]},
    {"name": "Lower", "transform": {"x": 700, "y": 100}, "components": [{"type": "Button"},
      {"type": "Shape", "shape": "rectangle", "size": 100}]},
    {"name": "Mover", "transform": {"x": 100, "y": 600}, "components": [{"type": "Button"},
      {"type": "Animator", "controller": "move"}, {"type": "Shape", "shape": "rectangle", "size": 50}]},
    {"name": "Glass", "transform": {"x": 640, "y": 360}, "components": [
      {"type": "Shape", "shape": "rectangle", "size": [1280, 720], "fill": "#ffffff40", "layer": 9}]}
  ]})";

class HitTestTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.addScene("Buttons", kButtons);
        t.start("Buttons");
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    }
    std::string hit(float x, float y) {
        DrawList list;
        buildDrawList(t.world, list);
        Object* o = hitTest(list, x, y);
        return o ? o->name() : "(none)";
    }
    test::TestWorld t;
};

TEST_F(HitTestTest, TheTopmostButtonUnderThePointTakesTheTap) {
    struct Case {
        float x, y;
        const char* expected;
    };
    const Case cases[] = {
        {300, 300, "Over"},     // both contain it; Over is drawn later
        {380, 300, "Under"},    // only Under reaches this far
        {700, 100, "Raised"},   // its layer puts it over Lower, which the tree draws later
        {100, 100, "Round"},    // the centre of the circle
        {148, 100, "Round"},    // just inside its edge
        {140, 140, "(none)"},   // inside its box, outside the circle
        {100, 600, "Mover"},    // at rest
        {1000, 650, "(none)"},  // nothing there; the glass has no button and blocks nothing
    };
    for (const Case& c : cases) EXPECT_EQ(hit(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST_F(HitTestTest, ButtonsThatCannotTakeTapsLetThemThrough) {
    struct Case {
        const char* what;
        std::function<void(test::TestWorld&)> change;
    };
    const Case cases[] = {
        {"disabled", [](test::TestWorld& w) { w.component<Button>("Over").setEnabled(false); }},
        {"inactive", [](test::TestWorld& w) { w.object("Over").setActive(false); }},
        {"scale 0",
         [](test::TestWorld& w) {
             w.object("Over").setScale({0, 0, 0});
         }},
        {"picture hidden", [](test::TestWorld& w) { w.component<Image>("Over").setEnabled(false); }},
    };
    for (const Case& c : cases) {
        SetUp();
        c.change(t);
        EXPECT_EQ(hit(300, 300), "Under") << c.what;
    }
}

TEST_F(HitTestTest, UsesThePosedPicture) {
    t.component<Animator>("Mover").Play("Away");
    EXPECT_EQ(hit(100, 600), "(none)");
    EXPECT_EQ(hit(600, 600), "Mover");
    EXPECT_EQ(t.object("Mover").transform().x, 100.0f);
}

TEST_F(HitTestTest, PointerTapsReachTheirButtonThroughTheWorld) {
    installHitTest(t.world);
    t.trace.clear();
    t.world.queueInput({InputEvent::Kind::TapAt, {}, 380, 300, "test"});
    t.world.queueInput({InputEvent::Kind::TapAt, {}, 1000, 650, "test"});
    t.world.step();
    EXPECT_EQ(t.traceWith({"\"tap\""}),
              (std::vector<std::string>{R"({"t":0.017,"frame":1,"ev":"tap","obj":"Under","ok":true})"}));
    EXPECT_TRUE(t.errors.empty()) << "a tap on no button does nothing";
}

}  // namespace
}  // namespace ll

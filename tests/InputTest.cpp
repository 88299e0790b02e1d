// Taps: the gate that decides whether a tap reaches a button, the bound operation it calls, and the
// faults of a tap that names no button.

#include <gtest/gtest.h>

#include <ostream>

#include "host/Button.h"
#include "support/Probe.h"
#include "support/TestWorld.h"

namespace ll {
namespace {

using test::Probe;
using test::ProbeHub;
using test::TestWorld;

// The parent and button texts are raw JSON spliced in straight after the object's "name" field, so
// a non-empty one has to end with a comma; an empty one adds nothing. The name becomes the test's
// suffix, so it must be unique and a valid gtest name.
struct GateCase {
    const char* name;
    const char* parent;  // extra fields of the parent object
    const char* button;  // extra fields of the button's object
    bool enabled;
    bool ok;
};
// How ctest and failure messages show a case.
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class TapGate : public ::testing::TestWithParam<GateCase> {};

// The outcome is checked three ways that must agree: "ok" in the trace, the Hit in the probe's
// log, and acceptsTaps() asked afterwards.
TEST_P(TapGate, LetsATapThroughOnlyToAnActiveEnabledVisibleButton) {
    const GateCase c = GetParam();
    TestWorld t;
    ProbeHub hub;
    hub.logUpdates = false;
    hub.install(t.registry);
    // For InactiveObject the inner object becomes {"name": "Btn", "active": false, "components":
    // [...]}. The button targets the Probe on its own object, so a tap that passes is logged under
    // Btn.
    t.addScene("S", std::string(R"({"scene": "S", "objects": [{"name": "Parent", )") + c.parent +
                        R"("children": [{"name": "Btn", )" + c.button +
                        R"("components": [{"type": "Probe"}, {"type": "Button", "enabled": )" +
                        (c.enabled ? "true" : "false") +
                        R"(, "onTap": {"target": "Parent/Btn", "component": "Probe", "operation": "Hit"}}]}]}]})");
    t.start("S");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    t.tap("Parent/Btn");
    // A refused tap is still traced, with "ok":false. The whole list is compared, so a second tap
    // line would fail the case as well.
    EXPECT_EQ(t.traceWith({"\"tap\""}),
              (std::vector<std::string>{std::string(R"({"t":0.017,"frame":1,"ev":"tap","obj":"Parent/Btn","ok":)") +
                                        (c.ok ? "true" : "false") + "}"}));
    EXPECT_EQ(hub.has("1 Btn Hit"), c.ok);
    EXPECT_EQ(t.component<Button>("Parent/Btn").acceptsTaps(), c.ok);
}

// A zero scale in x or in y alone is enough to close the gate, on the button or on its parent,
// while 0.01 still lets the tap through: the limit is zero, not a smallest size.
INSTANTIATE_TEST_SUITE_P(
    Cases, TapGate,
    ::testing::Values(GateCase{"Reaches", "", "", true, true},
                      GateCase{"InactiveObject", "", R"("active": false, )", true, false},
                      GateCase{"InactiveAncestor", R"("active": false, )", "", true, false},
                      GateCase{"DisabledButton", "", "", false, false},
                      GateCase{"ScaleZeroOnObject", "", R"("transform": {"scale": 0}, )", true, false},
                      GateCase{"ScaleZeroOnAncestor", R"("transform": {"scale": 0}, )", "", true, false},
                      GateCase{"FlatInX", "", R"("transform": {"scale": [0, 1, 1]}, )", true, false},
                      GateCase{"FlatInYOnAncestor", R"("transform": {"scale": [1, 0, 1]}, )", "", true, false},
                      GateCase{"SmallButNotZero", R"("transform": {"scale": 0.01}, )", "", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Twin exists twice, so its bare name is ambiguous and only a path picks one. The Probe sits on
// Ctl, apart from the button on Pick, so the target can be destroyed while the button stays.
constexpr const char* kButtons = R"({"scene": "S", "objects": [
    {"name": "Ctl", "components": [{"type": "Probe"}]},
    {"name": "Item", "children": [{"name": "Twin"}]},
    {"name": "Other", "children": [{"name": "Twin"}]},
    {"name": "Pick", "components": [{"type": "Button",
      "onTap": {"target": "Ctl", "component": "Probe", "operation": "HitWith", "argument": "Item"}}]},
    {"name": "Plain"}]})";

TEST(Tap, CallsTheBoundOperationWithItsObjectArgument) {
    TestWorld t;
    ProbeHub hub;
    // The size check on hub.log below counts entries, so update entries must stay out of it.
    hub.logUpdates = false;
    hub.install(t.registry);
    t.addScene("S", kButtons);
    t.start("S");
    t.tap("Pick");  // a unique name serves as well as a path
    EXPECT_TRUE(hub.has("1 Ctl HitWith Item"));
    // With its target gone the tap still reaches the button, which then calls nothing.
    t.world.destroy(t.object("Ctl"));
    t.frames(1);
    t.tap("Pick");
    EXPECT_EQ(t.traceWith({"\"tap\""}).size(), 2u);
    EXPECT_EQ(hub.log.size(), 3u);  // Awake, Start, one HitWith
    EXPECT_TRUE(t.errors.empty());
}

TEST(Tap, OnNoButtonIsAFaultNamingItsOrigin) {
    TestWorld t;
    ProbeHub hub;
    hub.install(t.registry);
    t.addScene("S", kButtons);
    t.start("S");
    t.tap("Plain");
    t.tap("Nothing");
    t.tap("Twin");
    t.tap("Item/Twin");
    EXPECT_EQ(t.errors,
              (std::vector<std::string>{"test: 'Plain' has no button", "test: no object 'Nothing' in scene 'S'",
                                        "test: 'Twin' names 2 objects in scene 'S'; give its path",
                                        "test: 'Item/Twin' has no button"}));
    // A tap that finds no button leaves no trace line at all, unlike a tap the gate refuses, which
    // is traced with "ok":false.
    EXPECT_TRUE(t.traceWith({"\"tap\""}).empty());
}

TEST(Tap, AtAPointGoesToTheButtonTheHitTestPicks) {
    TestWorld t;
    ProbeHub hub;
    hub.logUpdates = false;
    hub.install(t.registry);
    t.addScene("S", kButtons);
    t.start("S");
    t.world.hitTest = [](const World& w, float x, float) { return x > 0 ? w.findObject("Pick") : nullptr; };
    // A TapAt event carries a point, so its name field stays empty. Both taps are queued before
    // the one frame that handles them.
    t.world.queueInput({InputEvent::Kind::TapAt, {}, 5, 5, "test"});
    t.world.queueInput({InputEvent::Kind::TapAt, {}, -5, 5, "test"});  // hits nothing: no fault, no trace
    t.frames(1);
    EXPECT_TRUE(hub.has("1 Ctl HitWith Item"));
    EXPECT_EQ(t.traceWith({"\"tap\""}).size(), 1u);
    EXPECT_TRUE(t.errors.empty());
}

// A press held on Pick (the hit test's only button, right of x = 0) in a world of frames of a tenth.
struct HeldPress : TestWorld {
    HeldPress() : TestWorld(WorldOptions{0.1}) {
        hub.logUpdates = false;
        hub.install(registry);
        addScene("S", kButtons);
        start("S");
        world.hitTest = [](const World& w, float x, float) { return x > 0 ? w.findObject("Pick") : nullptr; };
    }
    void input(InputEvent::Kind kind, float x = 0, float y = 0, double seconds = 0.0) {
        world.queueInput({kind, kind == InputEvent::Kind::Hold ? "Pick" : "", x, y, "test", seconds});
    }
    bool held() const { return world.pressed() == &test::objectAt(world, "Pick"); }
    ProbeHub hub;
};

TEST(Press, LiftsWhenItsFingerSlidesOffOrALaterTapHitsNothing) {
    HeldPress t;
    t.input(InputEvent::Kind::Hold, 0, 0, 10.0);
    t.frames(1);
    ASSERT_TRUE(t.held());
    t.input(InputEvent::Kind::Move, 5, 5);
    t.frames(1);
    EXPECT_TRUE(t.held()) << "a finger that moves on the button keeps it";
    t.input(InputEvent::Kind::Move, -5, 5);
    t.frames(1);
    EXPECT_FALSE(t.held()) << "off it, the press lifts";
    t.input(InputEvent::Kind::Move, 5, 5);
    t.frames(1);
    EXPECT_FALSE(t.held()) << "and a finger coming back does not press again";

    t.input(InputEvent::Kind::Hold, 0, 0, 10.0);
    t.frames(1);
    ASSERT_TRUE(t.held());
    t.input(InputEvent::Kind::TapAt, -5, 5);
    t.frames(1);
    EXPECT_FALSE(t.held()) << "a later tap lifts it, even one that hits nothing";
    EXPECT_EQ(t.traceWith({"\"tap\""}).size(), 2u) << "moves and taps on nothing trace nothing";
    EXPECT_TRUE(t.errors.empty());
}

// The finger of a drag in the world's frames: down at its first point in the frame it is due,
// then one move a frame at an even speed along the path (its corners kept), the last point
// reached and lifted in the frame its time is up; a tap during it lifts it first.
TEST(Drag, IsAFingerDownMovedOnceAFrameAndLiftedAtItsEnd) {
    TestWorld t(WorldOptions{0.25});
    t.addScene("S", R"({"scene": "S", "objects": [{"name": "Root"}]})");
    t.start("S");
    InputEvent drag{InputEvent::Kind::Drag, {}, 0.0f, 0.0f, "test"};
    drag.path = {100.0f, 0.0f, 100.0f, 100.0f};  // 200 units in 1 s: 50 a frame
    drag.seconds = 1.0;
    t.world.queueInput(drag);
    std::vector<std::vector<PointerSample>> frames;
    for (int i = 0; i < 6; ++i) {
        t.world.step();
        frames.push_back(t.world.pointerSamples());
    }
    using K = PointerSample::Kind;
    const auto is = [](const PointerSample& s, K kind, float x, float y) {
        return s.kind == kind && s.x == x && s.y == y;
    };
    ASSERT_EQ(frames[0].size(), 1u);
    EXPECT_TRUE(is(frames[0][0], K::Down, 0.0f, 0.0f));
    ASSERT_EQ(frames[1].size(), 1u);
    EXPECT_TRUE(is(frames[1][0], K::Move, 50.0f, 0.0f));
    EXPECT_TRUE(is(frames[2][0], K::Move, 100.0f, 0.0f));
    EXPECT_TRUE(is(frames[3][0], K::Move, 100.0f, 50.0f));
    ASSERT_EQ(frames[4].size(), 2u);
    EXPECT_TRUE(is(frames[4][0], K::Move, 100.0f, 100.0f));
    EXPECT_TRUE(is(frames[4][1], K::Up, 100.0f, 100.0f));
    EXPECT_TRUE(frames[5].empty());
    EXPECT_FALSE(t.world.pointerDown());

    // A second finger's press ends a drag under way: its finger lifts where it was, then presses.
    t.world.queueInput(drag);
    t.world.step();
    t.world.step();
    t.world.queueInput({InputEvent::Kind::TapAt, {}, 7.0f, 8.0f, "test"});
    t.world.step();
    const std::vector<PointerSample> s = t.world.pointerSamples();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_TRUE(is(s[0], K::Up, 50.0f, 0.0f));
    EXPECT_TRUE(is(s[1], K::Down, 7.0f, 8.0f));
    EXPECT_TRUE(is(s[2], K::Up, 7.0f, 8.0f));
    t.world.step();
    EXPECT_TRUE(t.world.pointerSamples().empty());
}

}  // namespace
}  // namespace ll

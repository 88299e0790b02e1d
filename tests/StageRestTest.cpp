// A stage at rest: a draw list is kept while nothing it is made of changes (and never longer), and a
// looping animation comes to rest after a few cycles with no touch, until the next one.

#include <gtest/gtest.h>

#include <functional>

#include "host/Animator.h"
#include "host/Button.h"
#include "render/AnimationClip.h"
#include "render/DrawList.h"
#include "render/Visual.h"
#include "support/BundledWorld.h"
#include "support/TestWorld.h"

namespace ll {
namespace {

bool sameItems(const DrawList& a, const DrawList& b) {
    if (a.items.size() != b.items.size()) return false;
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        const DrawItem& p = a.items[i];
        const DrawItem& q = b.items[i];
        if (!(p.world == q.world) || p.opacity != q.opacity || !(p.look == q.look) || p.text != q.text ||
            p.picture != q.picture || p.object != q.object)
            return false;
    }
    return true;
}

// An item whose animator ends a one-shot state ("Grow") and can pulse in a loop or pose its child
// only; a button with its image, a ring, a box.
constexpr const char* kStage = R"({"scene": "Stage", "controllers": {"item": {"default": "Grow", "states": [
    {"name": "Grow", "length": 0.5, "clip": {"keys": [{"at": 0, "scale": 1}, {"at": 1, "scale": 1.5}]}},
    {"name": "Pulse", "length": 1, "loop": true, "clip": {"keys": [{"at": 0, "scale": 1}, {"at": 0.5, "scale": 1.2}, {"at": 1, "scale": 1}]}},
    {"name": "ShowKid", "length": 1, "clip": {"keys": [{"at": 0, "scale": 1.5}], "children": {"Kid": {"keys": [{"at": 0, "x": 0}, {"at": 1, "x": 30}]}}}}]}},
  "objects": [
    {"name": "Item", "transform": {"x": 200, "y": 200}, "components": [{"type": "Animator", "controller": "item"},
      {"type": "Shape", "shape": "circle", "size": 40}], "children": [
      {"name": "Kid", "components": [{"type": "Shape", "shape": "rectangle", "size": 8}]}]},
    {"name": "Go", "transform": {"x": 600, "y": 200}, "components": [{"type": "Image"}, {"type": "Button"},
      {"type": "Shape", "shape": "rectangle", "size": 80}]},
    {"name": "Ring", "transform": {"x": 900, "y": 200}, "components": [{"type": "Shape", "shape": "ring", "size": 60}]},
    {"name": "Box", "transform": {"x": 400, "y": 500}, "components": [{"type": "Shape", "shape": "rectangle", "size": 20}]}]})";

struct Change {
    const char* what;
    std::function<void(test::TestWorld&)> make;
    bool redraws;
    bool movesHits = true;  // when it redraws, whether a list kept for hit tests is out of date too
};

TEST(StageRest, AListIsKeptExactlyWhileNothingItIsMadeOfChanges) {
    const Change changes[] = {
        {"steps with nothing moving (the one-shot state ended)", [](test::TestWorld& t) { t.frames(5); }, false},
        {"a scale",
         [](test::TestWorld& t) {
             t.object("Box").setScale({2, 2, 2});
         },
         true},
        {"a transform",
         [](test::TestWorld& t) {
             Transform m = t.object("Box").transform();
             m.opacity = 0.5f;
             t.object("Box").setTransform(m);
         },
         true},
        {"an object's flag", [](test::TestWorld& t) { t.object("Box").setActive(false); }, true},
        {"a button turned off (it fades)", [](test::TestWorld& t) { t.component<Button>("Go").setEnabled(false); },
         true},
        {"an image hidden", [](test::TestWorld& t) { t.component<Image>("Go").setEnabled(false); }, true},
        {"a ring's sweep", [](test::TestWorld& t) { t.component<Shape>("Ring").setSweep(0.25f); }, true, false},
        {"a destroy", [](test::TestWorld& t) { t.world.destroy(t.object("Box")); }, true},
        {"a looping state",
         [](test::TestWorld& t) {
             t.component<Animator>("Item").Play("Pulse");
             t.frames(1);
         },
         true},
        {"a state that poses only a child",
         [](test::TestWorld& t) {
             t.component<Animator>("Item").Play("ShowKid");
             t.frames(1);
         },
         true},
    };
    for (const Change& c : changes) {
        test::TestWorld t{WorldOptions{0.25, 0.0}};
        t.addScene("Stage", kStage);
        t.start("Stage");
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
        t.frames(4);  // "Grow" is over
        DrawList kept, hits;
        hits.forHits = true;
        buildDrawList(t.world, kept);
        buildDrawList(t.world, hits);
        ASSERT_TRUE(drawsAsBuilt(t.world, kept)) << c.what;
        EXPECT_TRUE(kept.poses.empty()) << "a pose held at the end of a one-shot state is not looked at again";
        c.make(t);
        EXPECT_EQ(!drawsAsBuilt(t.world, kept), c.redraws) << c.what;
        EXPECT_EQ(!drawsAsBuilt(t.world, hits), c.redraws && c.movesHits) << c.what << ", kept for hit tests";
        DrawList fresh;
        buildDrawList(t.world, fresh);
        EXPECT_EQ(!sameItems(kept, fresh), c.redraws) << c.what << ": the kept list is what a fresh one draws";
    }
}

float scaleOf(test::TestWorld& t) { return animatorPose(t.component<Animator>("Item")).scaleX; }

TEST(StageRest, ALoopRestsAtTheEndOfACycleAfterAFewWithNoTouchUntilTheNextOne) {
    test::TestWorld t{WorldOptions{0.25, 0.0}};
    t.addScene("Stage", kStage);
    t.start("Stage");
    Animator& item = t.component<Animator>("Item");
    item.Play("Pulse");
    const double start = t.world.time();
    bool moved = false;
    while (t.world.time() - start < kLoopCyclesBeforeRest - 0.01) {
        t.frames(1);
        moved = moved || scaleOf(t) != 1.0f;
    }
    EXPECT_TRUE(moved) << "it pulses for its first cycles";
    t.frames(1);
    DrawList list;
    buildDrawList(t.world, list);
    for (int i = 0; i < 40; ++i) {
        t.frames(1);
        EXPECT_EQ(scaleOf(t), 1.0f) << "held at the cycle's end, " << t.world.time() - start << " s in";
    }
    EXPECT_TRUE(drawsAsBuilt(t.world, list)) << "a resting loop leaves the stage at rest";
    EXPECT_GT(item.normalizedTime(), kLoopCyclesBeforeRest + 2) << "the state's own clock goes on";

    // A touch anywhere (here on nothing) wakes it, for as many whole cycles again.
    t.world.queueInput({InputEvent::Kind::TapAt, {}, 5, 5, "test"});
    t.frames(1);
    const double touched = t.world.time();
    t.frames(1);
    EXPECT_NE(scaleOf(t), 1.0f) << "it pulses again from the touch";
    EXPECT_FALSE(drawsAsBuilt(t.world, list));
    t.runUntil(touched + kLoopCyclesBeforeRest + 1.0);
    const float rest = scaleOf(t);
    t.frames(3);
    EXPECT_EQ(scaleOf(t), rest);
    EXPECT_EQ(rest, 1.0f);
}

// The tour's first lesson on the bundled content: at every step a list kept while drawsAsBuilt
// holds draws what a fresh one draws, and most steps keep it.
TEST(StageRest, AKeptListNeverLagsBehindTheBundledLessons) {
    test::BundledWorld b;
    b.start("Main Menu");
    const std::pair<double, const char*> taps[] = {
        {1.5, "Menu/Canvas/ABC"},          {3.0, "Lesson/Level/Canvas/Models/A"}, {6.5, "Lesson/Level/Canvas/ZoomOut"},
        {9.0, "Lesson/Level/Canvas/Play"}, {22.0, "Lesson/Level/Canvas/Stop"},    {28.0, "Lesson/Level/Canvas/Back"}};
    std::size_t next = 0;
    DrawList kept, refreshed, fresh;
    int steps = 0, keptSteps = 0, patchedSteps = 0;
    while (b.world.time() < 45.0) {
        if (next < std::size(taps) && b.world.nextFrameTime() >= taps[next].first)
            b.world.queueInput({InputEvent::Kind::Tap, taps[next++].second, 0, 0, "test"});
        b.world.step();
        ++steps;
        if (drawsAsBuilt(b.world, kept))
            ++keptSteps;
        else
            buildDrawList(b.world, kept);
        if (refreshDrawList(b.world, refreshed) == DrawRefresh::Patched) ++patchedSteps;
        buildDrawList(b.world, fresh);
        ASSERT_TRUE(sameItems(kept, fresh)) << "a stale list at " << b.world.time() << " s";
        ASSERT_TRUE(sameItems(refreshed, fresh)) << "a list patched wrong at " << b.world.time() << " s";
    }
    EXPECT_TRUE(b.errors.empty()) << b.errors.front();
    EXPECT_EQ(next, std::size(taps));
    EXPECT_GT(keptSteps, steps / 4) << "the stage rests between taps";
    EXPECT_GT(patchedSteps, steps / 10) << "most moves are of a few items";
}

// What refreshDrawList does to a list when one thing changes on the fixture stage: a pose that
// moves only places its subtree again; a pose that hides an item or lifts it to another layer, and
// anything that is not a pose, builds the whole list again. Either way it draws what a fresh list does.
TEST(StageRest, AListRefreshedDrawsAgainOnlyWhatAPoseMovedUnlessItsItemsChange) {
    constexpr const char* kPoses = R"({"scene": "Poses", "controllers": {"item": {"default": "Still", "states": [
        {"name": "Still", "length": 0.25},
        {"name": "Slide", "length": 8, "clip": {"keys": [{"at": 0, "x": 0}, {"at": 1, "x": 400}]}},
        {"name": "Fade", "length": 1, "clip": {"keys": [{"at": 0, "opacity": 1}, {"at": 1, "opacity": 0}]}},
        {"name": "Lift", "length": 1, "clip": {"keys": [{"at": 0, "x": 0, "layer": 0}, {"at": 1, "x": 40, "layer": 5}]}},
        {"name": "MoveKid", "length": 8, "clip": {"keys": [{"at": 0, "x": 0}], "children": {"Kid": {"keys": [{"at": 0, "y": 0}, {"at": 1, "y": 90}]}}}}]}},
      "objects": [
        {"name": "Outer", "transform": {"x": 300, "y": 300}, "components": [{"type": "Animator", "controller": "item"},
          {"type": "Shape", "shape": "circle", "size": 50}], "children": [
          {"name": "Kid", "transform": {"x": 60}, "components": [{"type": "Animator", "controller": "item"},
            {"type": "Shape", "shape": "star", "size": 20}, {"type": "Text", "text": "kid", "fontSize": 12}]}]},
        {"name": "Other", "transform": {"x": 800, "y": 300}, "components": [{"type": "Shape", "shape": "rectangle", "size": 30}]}]})";
    struct Case {
        const char* what;
        std::function<void(test::TestWorld&)> make;  // before the first frame
        DrawRefresh refresh;                         // every later frame (Rebuilt: at least one), once the change began
        std::size_t patched;                         // items drawn again in place
        std::function<void(test::TestWorld&)> midway = nullptr;  // before the second of the later frames
    };
    const auto play = [](const char* object, const char* state) {
        return [object, state](test::TestWorld& t) { t.component<Animator>(object).Play(state); };
    };
    const Case cases[] = {
        {"nothing moves", [](test::TestWorld&) {}, DrawRefresh::Kept, 0},
        {"the outer item slides: it and its child", play("Outer", "Slide"), DrawRefresh::Patched, 3},
        {"the child slides alone", play("Kid", "Slide"), DrawRefresh::Patched, 2},
        {"both slide (the child's pose inside its parent's subtree)",
         [&](test::TestWorld& t) {
             play("Outer", "Slide")(t);
             play("Kid", "Slide")(t);
         },
         DrawRefresh::Patched, 3},
        {"the outer item poses its child alone (its own pose holds)", play("Outer", "MoveKid"), DrawRefresh::Patched,
         2},
        {"the child fades out: its items vanish", play("Kid", "Fade"), DrawRefresh::Rebuilt, 0},
        {"the child lifts to another layer", play("Kid", "Lift"), DrawRefresh::Rebuilt, 0},
        {"a transform (not a pose) beside a slide", play("Outer", "Slide"), DrawRefresh::Rebuilt, 0,
         [](test::TestWorld& t) {
             t.object("Other").setScale({2, 2, 2});
         }},
    };
    for (const Case& c : cases) {
        test::TestWorld t{WorldOptions{0.25, 0.0}};
        t.addScene("Poses", kPoses);
        t.start("Poses");
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
        t.frames(3);  // "Still" is over
        DrawList list;
        buildDrawList(t.world, list);
        c.make(t);
        t.frames(1);
        refreshDrawList(t.world, list);  // a state began: a picture change of the world
        bool rebuilt = false;
        for (int frame = 0; frame < 4; ++frame) {
            if (frame == 1 && c.midway) c.midway(t);
            t.frames(1);
            const DrawRefresh refresh = refreshDrawList(t.world, list);
            DrawList fresh;
            buildDrawList(t.world, fresh);
            EXPECT_TRUE(sameItems(list, fresh)) << c.what << ", frame " << frame;
            rebuilt = rebuilt || refresh == DrawRefresh::Rebuilt;
            if (c.refresh == DrawRefresh::Rebuilt) continue;
            EXPECT_EQ(refresh, c.refresh) << c.what << ", frame " << frame;
            EXPECT_EQ(list.patched.size(), c.patched) << c.what << ", frame " << frame;
        }
        if (c.refresh == DrawRefresh::Rebuilt) {
            EXPECT_TRUE(rebuilt) << c.what;
        }
    }
}

}  // namespace
}  // namespace ll

/*
 * Builds draw lists from small JSON scenes run in a TestWorld and compares them with places,
 * opacities and orders worked out by hand. A test adds its scene by name, starts it, changes
 * objects or steps frames, then calls buildDrawList, which flattens the tree of that moment into
 * items holding the object, its world matrix, its opacity and its look. A list holds what its last
 * build saw, so a change in the world shows only after another build. Most lookups are by index,
 * which is why the order of names is asserted first where a wrong order would make the later
 * numbers meaningless.
 */
#include <gtest/gtest.h>

#include "host/Animator.h"
#include "host/Button.h"
#include "render/DrawList.h"
#include "render/Stage.h"
#include "render/Visual.h"
#include "support/TestWorld.h"

namespace ll {
namespace {

// A small tree: a scaled, half-transparent group; a rotated child; a hidden image whose child still
// shows; a scale-0 subtree; an inactive object; a transparent one; a picture lifted to layer 1.
constexpr const char* kTree = R"({"scene": "Tree", "objects": [
  {"name": "Group", "transform": {"x": 100, "y": 50, "scale": 2, "opacity": 0.5}, "children": [
    {"name": "Box", "transform": {"x": 10}, "components": [{"type": "Shape", "shape": "rectangle", "size": [10, 20], "fill": "#ff0000"}]},
    {"name": "Turned", "transform": {"x": 0, "y": 20, "rotation": 90, "opacity": 0.5}, "children": [
      {"name": "Dot", "transform": {"x": 10}, "components": [{"type": "Shape", "shape": "circle", "size": 4}]}]},
    {"name": "Hidden", "components": [{"type": "Image", "enabled": false}, {"type": "Shape", "shape": "star", "size": 8}],
     "children": [{"name": "Shown", "components": [{"type": "Shape", "shape": "heart", "size": 8}]}]},
    {"name": "Shrunk", "transform": {"scale": [1, 0, 1]}, "components": [{"type": "Shape", "shape": "rectangle", "size": 8}],
     "children": [{"name": "UnderShrunk", "components": [{"type": "Shape", "shape": "rectangle", "size": 8}]}]},
    {"name": "Off", "active": false, "components": [{"type": "Shape", "shape": "rectangle", "size": 8}]},
    {"name": "Clear", "transform": {"opacity": 0}, "components": [{"type": "Shape", "shape": "rectangle", "size": 8}],
     "children": [{"name": "UnderClear", "components": [{"type": "Shape", "shape": "rectangle", "size": 8}]}]}
  ]},
  {"name": "Top", "components": [{"type": "Text", "text": "Hi", "fontSize": 40, "layer": 1}]},
  {"name": "Label", "components": [{"type": "Shape", "shape": "roundedRectangle", "size": [40, 20]},
                                   {"type": "Text", "text": "Go", "fontSize": 12}]}
]})";

// One name per item, not per object: an object with two pictures appears twice in a row, as
// "Label" does with its shape and its text. Comparing names therefore covers both which pictures
// are drawn and their order, but not where they are.
std::vector<std::string> names(const DrawList& list) {
    std::vector<std::string> out;
    for (const DrawItem& item : list.items) out.push_back(item.object->name());
    return out;
}

// The expected order follows from kTree. "Hidden" is absent although its star is enabled, because
// the switched-off Image on the same object hides that object's pictures but not its children.
// Scale 0 on one axis, an inactive flag and opacity 0 each remove the whole subtree. "Top" stands
// before "Label" in the tree but comes last because of its layer 1.
TEST(DrawList, DrawsActiveVisiblePicturesInLayerThenTreeOrderWithWorldTransforms) {
    test::TestWorld t;
    t.addScene("Tree", kTree);
    t.start("Tree");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    DrawList list;
    buildDrawList(t.world, list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Box", "Dot", "Shown", "Label", "Label", "Top"}));

    // The group's scale of 2 reaches both the child's offset and its matrix, and its opacity of
    // 0.5 is multiplied into the child's own 1. The look keeps the size as written, 10, since
    // scaling is left to the matrix.
    const DrawItem& box = list.items[0];
    EXPECT_FLOAT_EQ(box.world.mapX(0, 0), 120.0f);  // 100 + 2 * 10
    EXPECT_FLOAT_EQ(box.world.mapY(0, 0), 50.0f);
    EXPECT_FLOAT_EQ(box.world.a, 2.0f);
    EXPECT_FLOAT_EQ(box.world.d, 2.0f);
    EXPECT_FLOAT_EQ(box.opacity, 0.5f);
    EXPECT_EQ(box.look.kind, DrawKind::Rectangle);
    EXPECT_EQ(box.look.fill, (Rgba{255, 0, 0, 255}));
    EXPECT_FLOAT_EQ(box.look.width, 10.0f);

    // Counter-clockwise on screen: the child's +x points up the stage.
    const DrawItem& dot = list.items[1];
    // "Turned" sits at y = 50 + 2 * 20 = 90. Its quarter turn points the dot's offset of 10
    // upwards, and the group's scale makes that 20, so the dot lands at y = 70 with x still 100.
    // The tolerance is for the sine and cosine of the turn.
    EXPECT_NEAR(dot.world.mapX(0, 0), 100.0f, 1e-3f);
    EXPECT_NEAR(dot.world.mapY(0, 0), 50.0f + 40.0f - 20.0f, 1e-3f);
    // Opacities multiply down the tree: 0.5 for the group times 0.5 for "Turned".
    EXPECT_FLOAT_EQ(dot.opacity, 0.25f);
    EXPECT_EQ(dot.look.kind, DrawKind::Ellipse);

    // Two pictures of one object keep their component order; text views the component's string.
    EXPECT_EQ(list.items[3].look.kind, DrawKind::RoundedRectangle);
    EXPECT_EQ(list.items[4].text, "Go");
    EXPECT_EQ(list.items[5].look.layer, 1);
}

TEST(DrawList, FollowsTheFlagsAndScalesThatCodeChangesAndReusesItsStorage) {
    test::TestWorld t;
    t.addScene("Tree", kTree);
    t.start("Tree");
    DrawList list;
    // These three changes each bring something back inside the group, but the group's scale of 0
    // below outweighs them all. Their effect is seen only in the second build, once the group has
    // its size again.
    t.component<Image>("Group/Hidden").setEnabled(true);
    t.object("Group/Shrunk").setScale({1, 1, 1});
    t.object("Group/Off").setActive(true);
    t.object("Group").setScale({0, 0, 0});  // hides the whole group, as a button is hidden at scale 0
    buildDrawList(t.world, list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Label", "Label", "Top"}));

    // "Hidden" now appears once: its star is drawn and the Image adds no item of its own. "Clear"
    // and "UnderClear" stay out, as nothing has changed their opacity of 0.
    t.object("Group").setScale({1, 1, 1});
    buildDrawList(t.world, list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Box", "Dot", "Hidden", "Shown", "Shrunk", "UnderShrunk", "Off",
                                                     "Label", "Label", "Top"}));
    // The address is taken after the list has grown from 3 items to 10, since that growth may move
    // the storage. From here the count stays at 10, so a changed address would mean that a build
    // gives up its memory and allocates again.
    const auto* storage = list.items.data();
    buildDrawList(t.world, list);
    EXPECT_EQ(list.items.data(), storage) << "a list of the same size is rebuilt in place";
}

// One list kept from frame to frame, as a platform keeps it, draws what a fresh one draws after
// each change of the tree: an object destroyed, another scene, objects that draw nothing (here
// one holding only a sound) around ones that do.
TEST(DrawList, AListKeptAcrossChangesOfTheTreeDrawsWhatAFreshOneDraws) {
    test::TestWorld t;
    t.addScene("Tree", kTree);
    t.addScene("Other", R"({"scene": "Other", "clips": {"hum": {"length": 1}}, "objects": [
      {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "hum"}], "children": [
        {"name": "Inner", "components": [{"type": "Shape", "shape": "circle", "size": 6}]}]},
      {"name": "Sound", "components": [{"type": "AudioSource", "clip": "hum"}]},
      {"name": "After", "components": [{"type": "Text", "text": "Z"}]}]})");
    t.start("Tree");
    DrawList kept;
    // Builds the kept list and a new one from the same unchanged world, so a difference can come
    // only from what the kept list remembers. The names are returned as well, because two lists
    // that are wrong in the same way would still agree; the caller compares them with a
    // written-out order.
    auto same = [&](const char* when) {
        buildDrawList(t.world, kept);
        DrawList fresh;
        buildDrawList(t.world, fresh);
        EXPECT_EQ(names(kept), names(fresh)) << when;
        return names(kept);
    };
    EXPECT_EQ(same("at first"), (std::vector<std::string>{"Box", "Dot", "Shown", "Label", "Label", "Top"}));
    t.world.destroy(t.object("Group/Box"));
    t.frames(1);
    EXPECT_EQ(same("a destroy"), (std::vector<std::string>{"Dot", "Shown", "Label", "Label", "Top"}));
    // The kept list was last built from objects of the scene "Tree". The next build must show the
    // new scene's objects alone, with nothing carried over from the earlier items.
    t.world.loadSceneNow("Other");
    t.frames(1);
    EXPECT_EQ(same("another scene"), (std::vector<std::string>{"Inner", "After"}));
    // No frame runs between this change and the next build, so the flag has to be read while
    // building. The sound-only parent draws nothing itself, yet switching it off must still take
    // "Inner" out.
    t.object("Quiet").setActive(false);
    EXPECT_EQ(same("a flag"), (std::vector<std::string>{"After"}));
}

// With reduced motion nothing travels: a zoom shows where it lands at once, fading in over its
// first moments; a wiggle and a pulse hold still; the states and their times go on as they were.
TEST(DrawList, WithReducedMotionAZoomIsAShortFadeAndAWiggleHoldsStill) {
    // A step of 0.05 s is fine enough to look inside the short fade: three frames are 0.15 s and
    // seven are 0.35 s.
    test::TestWorld t{WorldOptions{0.05, 0.0}};
    t.addScene("Calm", R"({"scene": "Calm",
      "controllers": {"item": {"states": [
        {"name": "Rest", "length": 1, "loop": true},
        {"name": "Zoom", "length": 1, "clip": {"keys": [{"at": 0}, {"at": 1, "toCentre": 1, "scale": 2}]}},
        {"name": "Wiggle", "length": 0.5, "loop": true, "clip": {"keys": [{"at": 0}, {"at": 0.5, "rotation": 20,
          "scale": 1.3}, {"at": 1}]}}]}},
      "objects": [{"name": "Item", "transform": {"x": 100, "y": 100}, "components": [
        {"type": "Animator", "controller": "item"}, {"type": "Shape", "shape": "circle", "size": 10}]}]})");
    t.start("Calm");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    Animator& item = t.component<Animator>("Item");
    // Both lists are built from one world and differ only in this flag. That shows reduced motion
    // to be a matter of drawing: the animator runs the same way for both.
    DrawList calm;
    calm.reducedMotion = true;
    DrawList moving;
    // Returns a copy of the item, so it stays valid when the list is built again. Using at(0)
    // makes an empty list fail with an exception instead of reading past the end.
    const auto at = [&](DrawList& list) {
        buildDrawList(t.world, list);
        return list.items.at(0);
    };
    item.Play("Zoom");
    t.frames(3);  // 0.15 s into the zoom
    EXPECT_NEAR(at(calm).world.mapX(0, 0), Stage::kCentreX, 1e-3f) << "already where the zoom lands";
    EXPECT_FLOAT_EQ(at(calm).world.a, 2.0f);
    EXPECT_NEAR(at(calm).opacity, 0.5f, 0.01f) << "fading in";
    // The scene's item rests at x = 100 and the clip moves it over a whole second. At 0.15 s the
    // ordinary list must still be more than 100 units short of the centre, where the calm one
    // already is.
    EXPECT_LT(at(moving).world.mapX(0, 0), Stage::kCentreX - 100.0f) << "without it, still on the way";
    // Seven frames since Play make 0.35 s, by when the fade is over although the zoom itself has
    // most of its second to go.
    t.frames(4);
    EXPECT_FLOAT_EQ(at(calm).opacity, 1.0f);
    EXPECT_TRUE(item.IsCurrentState("Zoom")) << "the state and its time are untouched";

    item.Play("Wiggle");
    // A key's "at" is a fraction of the state's length, so the turned and enlarged key at 0.5
    // falls at 0.25 s of this 0.5 s state, which is five frames. Looking at every step shows that
    // the item holds still on the way as well as at the peak.
    for (int i = 0; i < 5; ++i) {  // to the wiggle's widest
        t.frames(1);
        const DrawItem still = at(calm);
        // With a at 1 and b at 0 the matrix has neither growth nor turn. Full opacity shows that a
        // looping wiggle gets no fade like the one a zoom gets.
        EXPECT_FLOAT_EQ(still.world.a, 1.0f);
        EXPECT_FLOAT_EQ(still.world.b, 0.0f);
        EXPECT_FLOAT_EQ(still.opacity, 1.0f);
    }
    // The counterpart of the stillness above: at its peak the wiggle gives the ordinary list a =
    // 1.3 * cos(20 deg), about 1.22. Without this line the test would also pass if the animation
    // never ran.
    EXPECT_NE(at(moving).world.a, 1.0f);
    // The calm list was last built at the peak and is not rebuilt here. The state has moved on by
    // a frame, yet the old list still matches what would be drawn, so a caller can skip drawing.
    t.frames(1);
    EXPECT_TRUE(drawsAsBuilt(t.world, calm)) << "a still wiggle asks for no new frame";
}

// Two items at different resting places share one controller whose "Zoom" state takes an item all
// the way to the stage centre at twice its size; the parent is moved and scaled.
constexpr const char* kZoom = R"({"scene": "Zoom",
  "controllers": {"item": {"states": [
    {"name": "New State", "length": 1, "loop": true},
    {"name": "Zoom", "length": 1, "clip": {"keys": [{"at": 0, "layer": 10}, {"at": 1, "toCentre": 1, "scale": 2, "opacity": 0.5}]}},
    {"name": "Nudge", "length": 1, "clip": {"keys": [{"at": 0, "x": 10, "y": -5, "rotation": 30}]}}]}},
  "objects": [{"name": "Items", "transform": {"x": 100, "y": 100, "scale": 0.5}, "children": [
    {"name": "One", "transform": {"x": 100, "y": 40, "scale": 3}, "components": [{"type": "Animator", "controller": "item"},
      {"type": "Shape", "shape": "circle", "size": 10}], "children": [
      {"name": "Face", "transform": {"x": 4}, "components": [{"type": "Shape", "shape": "circle", "size": 2}]}]},
    {"name": "Two", "transform": {"x": 900, "y": 500}, "components": [{"type": "Animator", "controller": "item"},
      {"type": "Shape", "shape": "circle", "size": 10}]},
    {"name": "Cover", "components": [{"type": "Shape", "shape": "rectangle", "size": 5000, "layer": 5}]}]}]})";

// The parent at (100, 100) with scale 0.5 puts "One" at (150, 120) and "Two" at (550, 350) before
// the zoom. Reaching one common centre from there means that the target is worked out in stage
// coordinates for each item, not as a fixed offset in the clip.
TEST(DrawList, AppliesTheClipPoseOnTopOfTheRestingLayoutWithoutChangingIt) {
    test::TestWorld t{WorldOptions{0.25, 0.0}};
    t.addScene("Zoom", kZoom);
    t.start("Zoom");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    // A copy taken before anything plays, compared again at the end of the zoom. A pose written
    // into the object's transform would show up there, and would build up from one clip to the
    // next.
    const Transform rest = t.object("Items/One").transform();
    t.component<Animator>("Items/One").Play("Zoom");
    t.component<Animator>("Items/Two").Play("Zoom");
    t.frames(4);  // 1 s: the end of the zoom, held from here on
    // A second more than the state lasts. "Zoom" does not loop, so its last key must keep holding.
    t.frames(4);
    DrawList list;
    buildDrawList(t.world, list);
    // "Cover" is on layer 5 and the clip lifts the items to 10. "Face" has no animator, yet it is
    // drawn over the cover too, so the lift applies to the children of the animated object. The
    // indexes below rely on this order.
    ASSERT_EQ(names(list), (std::vector<std::string>{"Cover", "One", "Face", "Two"}))
        << "the zoom lifts items over the cover";
    for (int i : {1, 3}) {
        EXPECT_NEAR(list.items[i].world.mapX(0, 0), Stage::kCentreX, 1e-3f) << list.items[i].object->name();
        EXPECT_NEAR(list.items[i].world.mapY(0, 0), Stage::kCentreY, 1e-3f);
        EXPECT_FLOAT_EQ(list.items[i].opacity, 0.5f);
    }
    // Parent 0.5, own scale 3 and pose 2 give a world scale of 3. "Two" has no scale of its own,
    // so it gets 0.5 * 2 = 1.
    EXPECT_FLOAT_EQ(list.items[1].world.a, 0.5f * 3.0f * 2.0f) << "the pose multiplies the object's own scale";
    EXPECT_FLOAT_EQ(list.items[3].world.a, 0.5f * 2.0f);
    // The child's offset of 4 is stretched by the full world scale of 3, pose included, which puts
    // it 12 units right of the centre.
    EXPECT_NEAR(list.items[2].world.mapX(0, 0), Stage::kCentreX + 4.0f * 3.0f, 1e-3f) << "children ride along";
    EXPECT_EQ(t.object("Items/One").transform(), rest);

    // Offsets are in the parent's units, rotation adds to the object's own.
    t.component<Animator>("Items/One").Play("Nudge");
    t.frames(1);
    buildDrawList(t.world, list);
    // "Nudge" has no layer key, so "One" drops back to layer 0 and is now drawn first, ahead of
    // the cover and of "Two", which still holds its zoom. The reference is good only until the
    // list is built again.
    const DrawItem& one = list.items[0];
    ASSERT_EQ(one.object->name(), "One");
    // The clip's x of 10 joins the resting 100 before the parent's 0.5 applies: 100 + 55 = 155. In
    // the same way y is 40 - 5 = 35 and lands at 117.5.
    EXPECT_NEAR(one.world.mapX(0, 0), 100.0f + 0.5f * 110.0f, 1e-3f);
    EXPECT_NEAR(one.world.mapY(0, 0), 100.0f + 0.5f * 35.0f, 1e-3f);
    EXPECT_NEAR(one.world.b, -1.5f * 0.5f, 1e-5f);  // -sin(30 deg) * the world scale 1.5
}

// An item whose states show a child picture only while it is zoomed: "Zoom" fades "Pic" in over
// its second half, "Rest" hides it, and a 1 s transition from "Zoom" back to "Rest" fades it out.
constexpr const char* kChildTracks = R"({"scene": "Kids", "controllers": {"item": {"default": "Rest", "states": [
    {"name": "Rest", "length": 1, "loop": true, "clip": {"keys": [{"at": 0}], "children": {"Pic": {"keys": [{"at": 0, "opacity": 0}]}}}},
    {"name": "Zoom", "length": 1, "clip": {"keys": [{"at": 0, "scale": 2}],
      "children": {"Pic": {"keys": [{"at": 0.5, "opacity": 0, "x": 0}, {"at": 1, "opacity": 1, "x": 10}]}}}},
    {"name": "Plain", "length": 1}],
    "transitions": [{"from": "Zoom", "to": "Rest", "exitTime": 2, "duration": 1}]}},
  "objects": [{"name": "Item", "transform": {"x": 100, "y": 100}, "components": [{"type": "Animator", "controller": "item"},
      {"type": "Shape", "shape": "circle", "size": 10}], "children": [
      {"name": "Pic", "transform": {"x": 20}, "components": [{"type": "Shape", "shape": "rectangle", "size": 4}],
       "children": [{"name": "Under", "components": [{"type": "Shape", "shape": "rectangle", "size": 2}]}]},
      {"name": "Other", "components": [{"type": "Shape", "shape": "rectangle", "size": 4}]}]}]})";

TEST(DrawList, AStateCanShowAndMoveAChildOfItsObjectThroughTheChildsTrack) {
    test::TestWorld t{WorldOptions{0.25, 0.0}};
    t.addScene("Kids", kChildTracks);
    t.start("Kids");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    DrawList list;
    // "Under" has no track. It is missing because the opacity of 0 on its parent "Pic" cuts off
    // the whole subtree.
    buildDrawList(t.world, list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Item", "Other"}))
        << "at rest the child and its subtree are hidden";

    Animator& item = t.component<Animator>("Item");
    item.Play("Zoom");
    // The child's keys run from 0.5 to 1, so 0.75 lies half way between them: opacity 0.5 and an
    // extra x of 5. This order must hold before the items are looked up by index.
    t.frames(3);  // 0.75 s into the zoom: half way through the child's fade
    buildDrawList(t.world, list);
    ASSERT_EQ(names(list), (std::vector<std::string>{"Item", "Pic", "Under", "Other"}));
    EXPECT_FLOAT_EQ(list.items[1].opacity, 0.5f);
    EXPECT_FLOAT_EQ(list.items[2].opacity, 0.5f) << "the child's subtree fades with it";
    // The child's offset is in its parent's units, under the parent's own pose (scale 2).
    EXPECT_FLOAT_EQ(list.items[1].world.mapX(0, 0), 100.0f + 2.0f * (20.0f + 5.0f));
    EXPECT_FLOAT_EQ(list.items[3].world.mapX(0, 0), 100.0f) << "a child that no track names stays at rest";
    EXPECT_EQ(t.object("Item/Pic").transform().x, 20.0f) << "the track never changes the child's transform";

    // Nine frames in all since Play. The exit time of 2 counts in lengths of the state, here 2 s,
    // so 0.25 s of the 1 s transition have passed. "Pic" goes from 1 in the held "Zoom" towards 0
    // in "Rest", which gives 0.75.
    t.frames(6);  // 2.25 s: a quarter of the way through the transition back to "Rest"
    ASSERT_TRUE(item.IsInTransition("Zoom -> Rest"));
    buildDrawList(t.world, list);
    ASSERT_EQ(names(list), (std::vector<std::string>{"Item", "Pic", "Under", "Other"}));
    EXPECT_FLOAT_EQ(list.items[1].opacity, 0.75f);

    // Played in the middle of the transition. The child must come back at full opacity: nothing of
    // the fade may linger when the new state says nothing about it.
    item.Play("Plain");  // a state without a clip: every child at rest, shown
    t.frames(1);
    buildDrawList(t.world, list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Item", "Pic", "Under", "Other"}));
    EXPECT_FLOAT_EQ(list.items[1].opacity, 1.0f);
}

TEST(DrawList, AControlThatIsOffLooksFadedWithItsSubtree) {
    test::TestWorld t;
    t.addScene("Controls", R"({"scene": "Controls", "objects": [
      {"name": "Go", "components": [{"type": "Image"}, {"type": "Button"}, {"type": "Shape", "shape": "circle", "size": 100}],
       "children": [{"name": "Icon", "components": [{"type": "Shape", "shape": "star", "size": 40}]}]},
      {"name": "Item", "components": [{"type": "Button", "enabled": false}, {"type": "Shape", "shape": "circle", "size": 100}]}]})");
    t.start("Controls");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    DrawList list;
    buildDrawList(t.world, list);
    ASSERT_EQ(names(list), (std::vector<std::string>{"Go", "Icon", "Item"}));
    // "Item" has its Button off from the start and is still fully opaque, so a disabled button
    // alone does not fade an object.
    for (const DrawItem& item : list.items) EXPECT_FLOAT_EQ(item.opacity, 1.0f) << item.object->name();
    t.component<Button>("Go").setEnabled(false);
    buildDrawList(t.world, list);
    EXPECT_FLOAT_EQ(list.items[0].opacity, kDisabledControlOpacity);
    // "Icon" has no button itself; it takes the fade from its parent through the same multiplying
    // of opacities.
    EXPECT_FLOAT_EQ(list.items[1].opacity, kDisabledControlOpacity);
    EXPECT_FLOAT_EQ(list.items[2].opacity, 1.0f)
        << "a button without an image (a lesson item) is not a control that fades";
}

// Each case is a component with one setting that must be refused. The expected text is matched as
// a part of the error, so a case may give only the beginning of a longer message.
TEST(DrawList, PictureSettingsAreCheckedWithTheComponentsPlace) {
    struct Case {
        const char* component;
        const char* message;
    };
    const Case cases[] = {
        {R"({"type": "Shape", "shape": "blob", "size": 4})", "shape: must be one of rectangle"},
        {R"({"type": "Shape", "shape": "rectangle"})", "size: is missing"},
        {R"({"type": "Shape", "shape": "rectangle", "size": [4, -1]})", "size: must be a number above 0"},
        {R"({"type": "Shape", "shape": "circle", "size": [4, 5]})", "size: a circle has one size"},
        {R"({"type": "Shape", "shape": "rectangle", "size": 4, "fill": "red"})", "fill: must be a colour"},
        {R"({"type": "Shape", "shape": "rectangle", "size": 4, "fill": "#12345"})", "fill: must be a colour"},
        {R"({"type": "Shape", "shape": "polygon", "size": 4, "sides": 2})",
         "sides: must be a whole number from 3 to 64"},
        {R"({"type": "Shape", "shape": "circle", "size": 4, "sides": 5})", "sides: unknown field"},
        {R"({"type": "Shape", "shape": "star", "size": 4, "innerRadius": 1})", "innerRadius: must be from 0.1 to 0.95"},
        {R"({"type": "Shape", "shape": "star", "size": 4, "layer": 0.5})", "layer: must be a whole number"},
        {R"({"type": "Text", "fontSize": 20})", "text: is missing"},
        {R"({"type": "Text", "text": "A", "fontSize": 0})", "fontSize: must be above 0"},
        {R"({"type": "Picture", "file": "render/none.png", "size": 4})",
         "file: asset 'render/none.png' does not exist"},
        {R"({"type": "Picture", "file": "../secret.png", "size": 4})",
         "file: asset path '../secret.png' leaves the content folder"},
        {R"({"type": "Picture", "file": "render/demo-pictures.json", "size": 4})", "file: a picture is a PNG file"},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps the errors apart, so the first error belongs to this
        // component.
        test::TestWorld t;
        t.addScene("S",
                   std::string(R"({"scene": "S", "objects": [{"name": "O", "components": [)") + c.component + "]}]}");
        t.start("S");
        // Stops the test when nothing was reported, since the lines below read errors[0].
        ASSERT_FALSE(t.errors.empty()) << c.component;
        // The message has to lead an author to the spot: the scene's file, then the object, then
        // the component in brackets.
        EXPECT_NE(t.errors[0].find("S.json: O ["), std::string::npos) << t.errors[0];
        EXPECT_NE(t.errors[0].find(c.message), std::string::npos) << t.errors[0];
    }
}

TEST(DrawList, ReadsColoursSizesAndDefaults) {
    test::TestWorld t;
    t.addScene("S", R"({"scene": "S", "objects": [{"name": "O", "components": [
        {"type": "Shape", "shape": "roundedRectangle", "size": [40, 20], "fill": "#abc", "outline": "#11223344"},
        {"type": "Shape", "shape": "star", "size": 30, "points": 6, "innerRadius": 0.4, "radius": 2},
        {"type": "Picture", "file": "render/apple.png", "size": [64, 32]},
        {"type": "Text", "text": "Hello\nyou", "fontSize": 10}]}]})");
    t.start("S");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    DrawList list;
    buildDrawList(t.world, list);
    // One item for each of the four components, in the order they are written. The fixed indexes
    // below depend on it.
    ASSERT_EQ(list.items.size(), 4u);
    const VisualLook& rounded = list.items[0].look;
    // Three digits are doubled one by one, a to aa, and leave the colour opaque. With eight digits
    // the last pair is the alpha, here 0x44.
    EXPECT_EQ(rounded.fill, (Rgba{0xaa, 0xbb, 0xcc, 255}));
    EXPECT_EQ(rounded.outline, (Rgba{0x11, 0x22, 0x33, 0x44}));
    EXPECT_FLOAT_EQ(rounded.outlineWidth, 4.0f) << "an outline without a width gets a friendly 4";
    EXPECT_FLOAT_EQ(rounded.radius, 5.0f) << "a quarter of the shorter side";
    EXPECT_EQ(list.items[1].look.points, 6);
    EXPECT_FLOAT_EQ(list.items[1].look.inner, 0.4f);
    EXPECT_EQ(list.items[2].picture, "render/apple.png");
    EXPECT_FLOAT_EQ(list.items[2].look.height, 32.0f);
    // A text without a size gets a rough box for taps: 0.6 em a letter, 1.2 em a line.
    EXPECT_FLOAT_EQ(list.items[3].look.width, 30.0f);
    EXPECT_FLOAT_EQ(list.items[3].look.height, 24.0f);
}

}  // namespace
}  // namespace ll

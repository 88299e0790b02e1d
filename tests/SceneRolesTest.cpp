// The lesson item's start-up and the background-music holder.

#include <gtest/gtest.h>

#include "lesson/EnglishAlphaModels.h"
#include "lesson/ShapesModels.h"
#include "scene/BGAudio.h"
#include "support/LessonWorld.h"

namespace ll {
namespace {

using test::JsonDoc;
using test::JsonNode;

// Runs the lesson fixtures in a full world and checks how the music holder outlives scene changes,
// how a lesson item finds its parts at start-up, and which items and buttons the controller takes
// in. Where a test needs a different scene, it edits a fixture's JSON and adds it under the
// scene's usual name before the scene is loaded; a later edit would come too late for that load.
// This helper looks up a child by name and returns a reference into the document, so changes made
// through it land in the fixture. Outcomes are read from components, from the error list and from
// the trace.
JsonNode& child(JsonNode& parent, const std::string& name) { return test::named(parent["children"], name); }

TEST(BGAudio, TheFirstHolderIsKeptAndLaterCopiesNeverPlay) {
    test::LessonWorld t;
    t.start("ABC Level");
    BGAudio* first = BGAudio::Instance();
    ASSERT_NE(first, nullptr);
    // The holder's object is a kept root of the world, which is why it is still there after the
    // two scene changes below.
    EXPECT_EQ(&first->object(), t.world.keptRoots().front().get());
    t.back();
    t.frames(2);  // the menu, with its own copy of the holder
    ASSERT_EQ(t.world.sceneName(), "Main Menu");
    t.tap("Menu/Canvas/Shapes");
    t.frames(3);
    ASSERT_EQ(t.world.sceneName(), "Shapes level");
    EXPECT_EQ(BGAudio::Instance(), first);
    // Each new scene brings its own holder, so a copy that was kept too would raise this above
    // one.
    EXPECT_EQ(t.world.keptRoots().size(), 1u);
    EXPECT_EQ(t.count({"\"destroy\"", "\"Music\""}), 2u) << "the copies in the menu and in the lesson";
    EXPECT_EQ(t.count({"\"audio\"", "\"Music\""}), 1u) << "the music started once and never stopped";
    // The lesson's controller has to end up with the source of the kept holder, not with that of
    // the copy destroyed in its own scene.
    EXPECT_EQ(t.component<ShapesModels>("Level/Models").mainAudio(), &t.component<AudioSource>("Music"));
}

TEST(BGAudio, AHolderGoneWithItsWorldLeavesNoInstance) {
    {
        // The inner block destroys this world before the check after it; the instance is reached
        // through a static call, so it could otherwise outlast its world.
        test::LessonWorld t;
        t.start("Main Menu");
        ASSERT_NE(BGAudio::Instance(), nullptr);
    }
    EXPECT_EQ(BGAudio::Instance(), nullptr);
    // The next world's first holder becomes the instance, even in a lesson scene.
    test::LessonWorld t;
    t.start("123 level");
    ASSERT_NE(BGAudio::Instance(), nullptr);
    // Comparing the world shows that the instance belongs to the new one, which a non-null pointer
    // alone would not.
    EXPECT_EQ(&BGAudio::Instance()->world(), &t.world);
}

TEST(Letterscript, FindsItsExampleSoundAndSongAtStartUp) {
    test::LessonWorld t;
    t.start("ABC Level");
    auto& a = t.component<Letterscript>("Level/Models/A");
    // Addresses are compared, so the item must hold these very components below it and not others
    // of the same type.
    EXPECT_EQ(a.animExapmle.get(), &t.component<Animator>("Level/Models/A/Apple"));
    EXPECT_EQ(a.ExampleAudio.get(), &t.component<AudioSource>("Level/Models/A/Sound"));
    EXPECT_EQ(a.SongAudio.get(), &t.component<AudioSource>("Level/Models/A/Song"));
}

TEST(Letterscript, APresetExampleIsKeptWhenNoExampleModelIsBelowTheItem) {
    test::LessonWorld t;
    t.addScene(
        "ABC Level", test::editedFixture("lessons/abc.json", [](JsonDoc& j) {
            // The fixture is edited by position: object 1 is the Level root, and child 2 of A is
            // Apple. Reordering abc.json means changing these indices too.
            JsonNode& level = j["objects"][1];
            JsonNode& a = child(child(level, "Models"), "A");
            a["children"].Erase(a["children"].Begin() + 2);  // Apple
            // The reference is stored as a path, so it may name Level/Extra before that object is
            // appended; it is resolved when the scene is loaded.
            test::set(j, a, "/components/0/animExapmle", test::textIn(j, "Level/Extra"));
            test::append(
                j, level["children"],
                test::jsonIn(j, R"({"name": "Extra", "components": [{"type": "Animator", "controller": "example"}]})"));
        }));
    t.start("ABC Level");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    EXPECT_EQ(t.component<Letterscript>("Level/Models/A").animExapmle.get(), &t.component<Animator>("Level/Extra"));
    t.tap("SelectA");
    t.frames(40);
    EXPECT_EQ(t.firstFrame({"Level/Extra", "Example FadeIn"}), 33);
}

TEST(Letterscript, APresetThatIsNoAnimatorIsReported) {
    test::LessonWorld t;
    t.addScene("ABC Level", test::editedFixture("lessons/abc.json", [](JsonDoc& j) {
                   test::set(j, child(j["objects"][1], "Models"), "/children/0/components/0/animExapmle",
                             test::textIn(j, "Level/Plane/X"));
               }));
    // Loads directly and runs no frame: the bad reference must be reported by the time the call
    // returns.
    t.world.loadSceneNow("ABC Level");
    ASSERT_EQ(t.errors.size(), 1u);
    // The message has to name the item, its component, the field and the path that was not found,
    // so that the scene's author can locate the entry.
    EXPECT_NE(t.errors[0].find("Level/Models/A [Letterscript]: animExapmle: no object 'Level/Plane/X'"),
              std::string::npos)
        << t.errors[0];
}

TEST(Letterscript, AnItemThatCarriesItsSongOnItsOwnObjectSingsIt) {
    test::LessonWorld t;
    t.addScene("Shapes level", test::editedFixture("lessons/shapes.json", [](JsonDoc& j) {
                   JsonNode& circle = child(child(j["objects"][1], "Models"), "Circle");
                   circle["children"].Erase(circle["children"].Begin());  // Song
                   // With the Song child erased, the marker and the audio source both sit on
                   // Circle itself.
                   test::append(j, circle["components"], test::jsonIn(j, R"({"type": "SongAudio"})"));
                   test::append(j, circle["components"],
                                test::jsonIn(j, R"({"type": "AudioSource", "clip": "songCircle"})"));
               }));
    t.start("Shapes level");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    t.tap("Play");
    t.frames(40);
    // The closing quote after Circle ends the path, so a sound from a child such as
    // Level/Models/Circle/Song would not match.
    EXPECT_EQ(t.firstFrame({"\"audio\"", "\"Level/Models/Circle\"", "true"}), 33);
}

TEST(LessonController, InactiveItemsAndButtonsTakeNoPart) {
    test::LessonWorld t;
    t.addScene("ABC Level", test::editedFixture("lessons/abc.json", [](JsonDoc& j) {
                   // Both the item and its button are switched off, so that neither half of the
                   // pair is left in play.
                   test::set(j, test::objectAt(j, "Level/Models/B"), "/active", JsonNode(false));
                   test::set(j, test::objectAt(j, "Level/Canvas/SelectB"), "/active", JsonNode(false));
               }));
    t.start("ABC Level");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    auto& c = t.component<EnglishAlphaModels>("Level/Models");
    // A and C remain, and C moves up to index 1: inactive items are left out of the list rather
    // than kept as gaps.
    ASSERT_EQ(c.models().size(), 2u);
    EXPECT_EQ(c.models()[1]->object().name(), "C");
    EXPECT_EQ(c.alphabetsButtons().size(), 2u);
    t.tap("Play");
    t.frames(300);
    EXPECT_EQ(t.count({"Models/B"}), 0u);
    EXPECT_EQ(t.count({"SelectB"}), 0u);
    // The iterator ends at 2, the number of items in the list, so B took up no turn in the
    // sing-along.
    EXPECT_EQ(c.songIterator(), 2);
}

// Before any close-up or sing-along there is no current item: StopAllAnimations, which spares the
// current item, stops every item.
TEST(LessonController, StopAllAnimationsWithNoCurrentItemStopsEveryItem) {
    test::LessonWorld t;
    t.start("ABC Level");
    auto& c = t.component<EnglishAlphaModels>("Level/Models");
    ASSERT_EQ(c.CurrentLetter(), nullptr);
    // Marks the end of the start-up lines, so that the comparison covers just what the call adds
    // to the trace.
    const std::size_t before = t.trace.size();
    c.StopAllAnimations();
    std::vector<std::string> effects;
    for (std::size_t i = before; i < t.trace.size(); ++i) effects.push_back(test::LessonWorld::effect(t.trace[i]));
    // The order counts as well: the items are stopped in the order A, B, C.
    EXPECT_EQ(effects,
              (std::vector<std::string>{"play Models/A StopIdle", "play Models/B StopIdle", "play Models/C StopIdle"}));
}

// An inactive spare Play button before the real one: the controller's lookup passes over it, so the
// close-up hides the real Play and never touches the spare.
TEST(LessonController, AnInactiveSpareBeforeTheRealPlayButtonIsPassedOver) {
    test::LessonWorld t;
    t.addScene("ABC Level", test::editedFixture("lessons/abc.json", [](JsonDoc& j) {
                   JsonNode& canvas = child(j["objects"][1], "Canvas");
                   // A RapidJSON value is deep-copied only when given an allocator; the copy is
                   // made before the insert, which shifts the canvas's children.
                   JsonNode spare(child(canvas, "Play"), j.GetAllocator());
                   test::set(j, spare, "/name", test::textIn(j, "SparePlay"));
                   test::set(j, spare, "/active", JsonNode(false));
                   // Index 0 puts the spare ahead of the real button, so a search in child order
                   // that ignored the active flag would pick it.
                   test::insert(j, canvas["children"], 0, std::move(spare));
               }));
    t.start("ABC Level");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    t.tap("SelectA");
    // The close-up hides Play by scaling it to zero and disabling its button, so both are checked;
    // the spare must keep its scale of 1.
    EXPECT_EQ(t.object("Level/Canvas/Play").transform().scale.x, 0.0f);
    EXPECT_FALSE(t.component<Button>("Level/Canvas/Play").enabled());
    EXPECT_EQ(t.object("Level/Canvas/SparePlay").transform().scale.x, 1.0f);
    EXPECT_EQ(t.count({"SparePlay"}), 0u);
}

}  // namespace
}  // namespace ll

// The close-up of each lesson controller, frame by frame, on the lesson fixtures. At 64 frames a
// second a zoom state of 0.625 s reaches exactly 0.8 of its length 32 frames after it is played,
// so every `End` cue below also shows that a normalized time equal to the threshold fires.

#include <gtest/gtest.h>

#include <ostream>

#include "lesson/ColorsModels.h"
#include "lesson/EnglishAlphaModels.h"
#include "lesson/NumberModels.h"
#include "lesson/ShapesModels.h"
#include "support/LessonWorld.h"

namespace ll {
namespace {

using Effects = std::vector<std::string>;

TEST(EnglishCloseUp, SwitchesTheSceneAtEachCueOfZoomInAndZoomOut) {
    test::LessonWorld t;
    t.start("ABC Level");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    // Right after start-up: Stop and zoom-out hidden, the rest as the scene has it.
    EXPECT_EQ(t.effects(0), (Effects{"load ABC Level now", "scene ABC Level", "audio Music on", "scale Canvas/Stop 0",
                                     "button Canvas/Stop off", "image Canvas/Stop off", "scale Canvas/ZoomOut 0",
                                     "button Canvas/ZoomOut off"}));

    t.tap("SelectA");  // frame 1: the zoom-in and its Begining cue in the same frame
    EXPECT_EQ(t.effects(1), (Effects{"tap Canvas/SelectA ok", "play Models/A ZoomIn5050", "button Canvas/SelectA off",
                                     "button Canvas/SelectB off", "button Canvas/SelectC off", "button Canvas/Back off",
                                     "scale Canvas/Play 0", "button Canvas/Play off", "image Canvas/Play off",
                                     "play Plane FadeIn", "play Models/B StopIdle", "play Models/C StopIdle"}));
    t.runUntil(50.0 / 64);
    EXPECT_TRUE(t.effects(32).empty()) << "0.775 of the state is not yet its end";
    EXPECT_EQ(t.effects(33),
              (Effects{"scale Canvas/ZoomOut 1000", "button Canvas/ZoomOut on", "play Models/A/Apple Example FadeIn",
                       "volume Music 0.1", "audio Models/A/Sound on"}));
    EXPECT_EQ(t.effectsFrom(34, 50), Effects{}) << "cues whose condition keeps holding fire once";

    t.tap("ZoomOut");  // frame 51, while the example sound still plays
    EXPECT_EQ(t.effects(51), (Effects{"tap Canvas/ZoomOut ok", "play Models/A ZoomOut5050", "scale Canvas/ZoomOut 0",
                                      "button Canvas/ZoomOut off", "play Models/A/Apple Example FadeOut",
                                      "play Plane FadeOut", "audio Models/A/Sound off disabled", "volume Music 1"}));
    t.frames(60);
    // The End cue only clears the transition keys; the overview returns when the transition begins.
    EXPECT_EQ(t.effectsFrom(52, 90), (Effects{"+38 transition Models/A ZoomOut5050 -> New State"}));
    EXPECT_EQ(t.effects(91), (Effects{"play Models/A New State", "play Models/B New State", "play Models/C New State",
                                      "button Canvas/SelectA on", "button Canvas/SelectB on",
                                      "button Canvas/SelectC on", "button Canvas/Back on", "scale Canvas/Play 1",
                                      "button Canvas/Play on", "image Canvas/Play on"}));
    EXPECT_EQ(t.effectsFrom(92, t.now()), Effects{});
    auto& c = t.component<EnglishAlphaModels>("Level/Models");
    EXPECT_FALSE(c.runUpdateExampleFlag());
    EXPECT_EQ(c.CurrentLetter(), &t.component<Letterscript>("Level/Models/A"));
    EXPECT_TRUE(c.animationKeys().empty());
    EXPECT_EQ(c.transitionKeys().size(), 1u) << "the transition key stays until the next close-up's zoom-out end";
}

// Runs a whole close-up of `item` from a tap at the current frame, zooming out `wait` frames after
// the tap; returns its effects by frame offset.
Effects closeUp(test::LessonWorld& t, const std::string& item, int wait, int after = 60) {
    const long from = t.now() + 1;
    t.tap("Select" + item);
    t.frames(wait - 1);
    t.tap("ZoomOut");
    t.frames(after);
    return t.effectsFrom(from, t.now());
}

TEST(EnglishCloseUp, RunsAgainWithEveryCueForTheSameItemAndForAnother) {
    test::LessonWorld t;
    t.start("ABC Level");
    const Effects first = closeUp(t, "A", 100);
    const Effects again = closeUp(t, "A", 100);
    EXPECT_EQ(first, again);
    const Effects other = closeUp(t, "B", 100);
    EXPECT_EQ(t.count({"\"ev\":\"transition\""}), 3u);
    EXPECT_EQ(other.size(), first.size());
    EXPECT_NE(std::find(other.begin(), other.end(), "+32 play Models/B/Ball Example FadeIn"), other.end());
}

TEST(EnglishCloseUp, AnExampleSoundThatEndedIsNotStoppedAgainAndMusicComesBack) {
    test::LessonWorld t;
    t.start("ABC Level");
    const Effects e = closeUp(t, "A", 120);
    // The 0.75 s sound ends on its own in the 48th frame after the zoom-in end; the zoom-out has nothing to stop.
    EXPECT_NE(std::find(e.begin(), e.end(), "+79 audio Models/A/Sound off ended"), e.end());
    EXPECT_EQ(std::count_if(e.begin(), e.end(), [](const std::string& s) { return s.find("Sound off") != s.npos; }), 1);
    EXPECT_FLOAT_EQ(t.musicVolume(), 1.0f);
}

// Shapes and Colors: the close-up cues on the sing-along's states and the overview returns at the
// zoom-out's end, with no transition.
struct MiddleCase {
    const char* scene;
    const char* controller;
    const char* item;
    const char* other;
};
void PrintTo(const MiddleCase& c, std::ostream* os) { *os << c.scene << ", items " << c.item << " and " << c.other; }

class MiddleCloseUp : public testing::TestWithParam<MiddleCase> {};

TEST_P(MiddleCloseUp, OverviewReturnsAtTheZoomOutEnd) {
    const MiddleCase& m = GetParam();
    const std::string item = m.item, other = m.other;
    const std::string a = "Models/" + item, b = "Models/" + other;
    const std::string selA = "Canvas/Select" + item, selB = "Canvas/Select" + other;
    test::LessonWorld t;
    t.start(m.scene);
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    const Effects e = closeUp(t, item, 50, 40);
    // Zoom-out tapped 50 frames after the zoom-in; the overview returns at 0.8 of "ZoomOutMiddle".
    // The effects grouped by their frame, by hand.
    // clang-format off
    const Effects expected{
        "+0 tap " + selA + " ok", "+0 play " + a + " ZoomInMiddle", "+0 button " + selA + " off",
        "+0 button " + selB + " off", "+0 button Canvas/Back off", "+0 scale Canvas/Play 0",
        "+0 button Canvas/Play off", "+0 image Canvas/Play off", "+0 play Plane FadeIn", "+0 play " + b + " StopIdle",
        "+32 scale Canvas/ZoomOut 1000", "+32 button Canvas/ZoomOut on", "+32 volume Music 0.1",
        "+32 audio " + a + "/Sound on",
        "+50 tap Canvas/ZoomOut ok", "+50 play " + a + " ZoomOutMiddle", "+50 scale Canvas/ZoomOut 0",
        "+50 button Canvas/ZoomOut off", "+50 play Plane FadeOut", "+50 audio " + a + "/Sound off disabled",
        "+50 volume Music 1",
        "+82 play " + a + " New State", "+82 play " + b + " New State", "+82 button " + selA + " on",
        "+82 button " + selB + " on", "+82 button Canvas/Back on", "+82 scale Canvas/Play 1",
        "+82 button Canvas/Play on", "+82 image Canvas/Play on"};
    // clang-format on
    EXPECT_EQ(e, expected);
    // The same item can be zoomed again with every cue.
    const Effects again = closeUp(t, item, 50, 40);
    EXPECT_EQ(again, expected);
}

INSTANTIATE_TEST_SUITE_P(Lessons, MiddleCloseUp,
                         testing::Values(MiddleCase{"Shapes level", "ShapesModels", "Circle", "Square"},
                                         MiddleCase{"Colors level", "ColorsModels", "Red", "Green"}),
                         [](const auto& info) { return std::string(info.param.controller); });

TEST(CloseUp, BackKeyLeavesAtOnceAndTheMusicComesBackWithTheSceneChange) {
    for (const char* scene : {"ABC Level", "123 level", "Shapes level", "Colors level"}) {
        SCOPED_TRACE(scene);
        test::LessonWorld t;
        t.start(scene);
        t.tap(std::string(scene) == "123 level"      ? "SelectOne"
              : std::string(scene) == "ABC Level"    ? "SelectA"
              : std::string(scene) == "Shapes level" ? "SelectCircle"
                                                     : "SelectRed");
        t.frames(38);
        ASSERT_FLOAT_EQ(t.musicVolume(), 0.1f);
        t.back();  // the Back button is disabled; the back key still works
        EXPECT_EQ(t.effects(t.now()), (Effects{"back", "load Main Menu now"}));
        t.frames(1);
        const Effects change = t.effects(t.now());
        ASSERT_GE(change.size(), 2u);
        EXPECT_EQ(change[0], "volume Music 1");
        EXPECT_EQ(change[1], "scene Main Menu");
        EXPECT_EQ(t.world.sceneName(), "Main Menu");
        EXPECT_FLOAT_EQ(t.musicVolume(), 1.0f);
        EXPECT_EQ(t.count({"\"ev\":\"image\"", "Menu/Overlay"}), 0u) << "no code shows the loading overlay";
    }
}

// A close-up under way whose item is destroyed: the close-up's poll group still runs, and with no
// current item no cue fires (and nothing is read from the item that is gone).
TEST(CloseUp, NoCurrentItemMeansNoCue) {
    for (const char* scene : {"ABC Level", "123 level", "Shapes level", "Colors level"}) {
        SCOPED_TRACE(scene);
        test::LessonWorld t;
        t.start(scene);
        Letterscript* first = t.world.findObject("Level/Models")->findAllInSubtree<Letterscript>().front();
        const std::string path = first->object().path();
        t.tap(path.substr(path.rfind('/') + 1) == "One" ? "SelectOne"
              : std::string(scene) == "ABC Level"       ? "SelectA"
              : std::string(scene) == "Shapes level"    ? "SelectCircle"
                                                        : "SelectRed");
        t.world.destroy(first->object());
        t.frames(1);  // the destroy takes effect
        const long from = t.now() + 1;
        t.frames(200);
        EXPECT_EQ(t.effectsFrom(from, t.now()), Effects{});
        const Component* c = t.world.findObject("Level/Models")
                                 ->getByTypeName(std::string(scene) == "ABC Level"      ? "EnglishAlphaModels"
                                                 : std::string(scene) == "123 level"    ? "NumberModels"
                                                 : std::string(scene) == "Shapes level" ? "ShapesModels"
                                                                                        : "ColorsModels");
        ASSERT_NE(c, nullptr);
    }
}

// The zoom-in's cues, once fired, keep their keys: a zoom-in that loops, or one played again while
// the keys are recorded, brings neither its Begining cue (the plane fades in) nor its End cue (the
// example fades in) a second time. Once the key list is cleared, both fire at the next poll, their
// conditions holding.
TEST(CloseUp, AZoomInThatLoopsOrIsEnteredAgainCuesNoMoreUntilItsKeysAreCleared) {
    for (bool looping : {false, true}) {
        SCOPED_TRACE(looping ? "a looping zoom-in" : "the zoom-in played again");
        test::LessonWorld t;
        if (looping)
            t.addScene("ABC Level", test::editedFixture("lessons/abc.json", [](test::JsonDoc& j) {
                           test::set(j, test::named(test::at(j, "/controllers/item/states"), "ZoomIn5050"), "/loop",
                                     test::JsonNode(true));
                       }));
        t.start("ABC Level");
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
        const long from = t.now() + 1;
        t.tap("SelectA");
        t.frames(40);
        ASSERT_EQ(t.firstFrame({"Models/A/Apple", "Example FadeIn"}), from + 32);
        Animator& a = t.component<Animator>("Level/Models/A");
        if (!looping) {
            a.Play("New State");
            t.frames(1);
            a.Play("ZoomIn5050");  // from 0 again: past 0.8 once more 32 frames later
        }
        t.frames(130);  // a looping zoom-in of 40 frames goes round three times more
        ASSERT_TRUE(a.IsCurrentState("ZoomIn5050"));
        EXPECT_EQ(t.count({"\"play\"", "Level/Plane", "FadeIn"}), 1u);
        EXPECT_EQ(t.count({"\"play\"", "Models/A/Apple", "Example FadeIn"}), 1u);

        t.component<EnglishAlphaModels>("Level/Models").ResetLetterAnimationFunctionKeyList();
        t.frames(1);
        const Effects e = t.effects(t.now());
        EXPECT_NE(std::find(e.begin(), e.end(), "play Plane FadeIn"), e.end());
        EXPECT_NE(std::find(e.begin(), e.end(), "play Models/A/Apple Example FadeIn"), e.end());
    }
}

// The back key in a frame where a cue fires: the cue's effects come first, then the load of the menu,
// since every member polls the back key after its poll groups. The cues: the close-up's zoom-in end,
// which turns the music down, and the sing-along's zoom-in end, which starts the first item's song.
TEST(CloseUp, TheBackKeyIsPolledAfterThePollGroups) {
    struct Case {
        const char* scene;
        const char* tap;
        std::string cue;  // the cue's effect
    };
    for (const Case& c :
         {Case{"ABC Level", "SelectA", "volume Music 0.1"}, Case{"123 level", "SelectOne", "volume Music 0.1"},
          Case{"Shapes level", "SelectCircle", "volume Music 0.1"},
          Case{"Colors level", "SelectRed", "volume Music 0.1"}, Case{"ABC Level", "Play", "audio Models/A/Song on"},
          Case{"123 level", "Play", "audio Models/One/Song on"},
          Case{"Shapes level", "Play", "audio Models/Circle/Song on"},
          Case{"Colors level", "Play", "audio Models/Red/Song on"}}) {
        SCOPED_TRACE(std::string(c.scene) + ", " + c.tap);
        long cue = -1;  // the frame of the cue, after the frame of the tap
        {
            test::LessonWorld t;
            t.start(c.scene);
            t.tap(c.tap);
            t.frames(60);
            for (long f = 2; f <= t.now() && cue < 0; ++f) {
                const Effects e = t.effects(f);
                if (std::find(e.begin(), e.end(), c.cue) != e.end()) cue = f;
            }
            ASSERT_GT(cue, 1);
        }
        test::LessonWorld t;
        t.start(c.scene);
        t.tap(c.tap);
        t.frames(static_cast<int>(cue - 2));
        t.back();
        ASSERT_EQ(t.now(), cue);
        const Effects e = t.effects(cue);
        ASSERT_GE(e.size(), 3u);
        EXPECT_EQ(e.front(), "back");
        EXPECT_NE(std::find(e.begin() + 1, e.end() - 1, c.cue), e.end() - 1) << "the cue fired";
        EXPECT_EQ(e.back(), "load Main Menu now");
    }
}

}  // namespace
}  // namespace ll

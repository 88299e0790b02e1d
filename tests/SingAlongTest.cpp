// The sing-along: every item in turn zooms to the middle, sings and zooms back, until the last one
// has sung or Stop ends it. Songs in the fixtures last 1 s (64 frames); zoom states 0.625 s.

#include <gtest/gtest.h>

#include "lesson/EnglishAlphaModels.h"
#include "lesson/NumberModels.h"
#include "lesson/ShapesModels.h"
#include "support/LessonWorld.h"

namespace ll {
namespace {

using Effects = std::vector<std::string>;

// The flow's milestones only: zoom states, songs and the music.
Effects milestones(const Effects& all) {
    Effects out;
    for (const std::string& e : all)
        if (e.find("Middle") != e.npos || e.find("/Song ") != e.npos || e.find("volume") != e.npos) out.push_back(e);
    return out;
}

TEST(SingAlong, EveryItemSingsInOrderAndTheSceneIsRestoredAtTheEnd) {
    test::LessonWorld t;
    t.start("ABC Level");
    t.tap("Play");  // frame 1
    EXPECT_EQ(t.effects(1),
              (Effects{"tap Canvas/Play ok", "volume Music 0.1", "scale Canvas/Play 0", "button Canvas/Play off",
                       "image Canvas/Play off", "scale Canvas/Stop 1", "button Canvas/Stop on", "image Canvas/Stop on",
                       "button Canvas/Back off", "button Canvas/SelectA off", "button Canvas/SelectB off",
                       "button Canvas/SelectC off", "play Models/A ZoomInMiddle"}));
    t.frames(400);
    // Each item: song on at 0.8 of the zoom-in, zoom-out from half a second before the song's end,
    // the next item at 0.8 of the zoom-out (the song has ended on its own by then).
    EXPECT_EQ(
        milestones(t.effectsFrom(1, t.now())),
        (Effects{"+0 volume Music 0.1", "+0 play Models/A ZoomInMiddle", "+32 audio Models/A/Song on",
                 "+64 play Models/A ZoomOutMiddle", "+95 audio Models/A/Song off ended",
                 "+96 play Models/B ZoomInMiddle", "+128 audio Models/B/Song on", "+160 play Models/B ZoomOutMiddle",
                 "+191 audio Models/B/Song off ended", "+192 play Models/C ZoomInMiddle", "+224 audio Models/C/Song on",
                 "+256 play Models/C ZoomOutMiddle", "+287 audio Models/C/Song off ended", "+288 volume Music 1"}));
    // The others wait in "StopIdle" from each item's song on.
    EXPECT_EQ(t.effects(129), (Effects{"audio Models/B/Song on", "play Models/A StopIdle", "play Models/C StopIdle"}));
    // After the last item: everything back.
    EXPECT_EQ(t.effects(289),
              (Effects{"play Models/A New State", "play Models/B New State", "play Models/C New State",
                       "volume Music 1", "scale Canvas/Stop 0", "button Canvas/Stop off", "image Canvas/Stop off",
                       "scale Canvas/Play 1", "button Canvas/Play on", "image Canvas/Play on", "button Canvas/Back on",
                       "button Canvas/SelectA on", "button Canvas/SelectB on", "button Canvas/SelectC on"}));
    EXPECT_EQ(t.effectsFrom(290, t.now()), Effects{});
    auto& c = t.component<EnglishAlphaModels>("Level/Models");
    EXPECT_FALSE(c.runUpdateSongFlag());
    EXPECT_EQ(c.songIterator(), 3);
    EXPECT_EQ(c.CurrentLetter(), &t.component<Letterscript>("Level/Models/C"));

    // Play again starts from the first item with every cue armed, and runs through as before.
    const long again = t.now() + 1;
    t.tap("Play");
    t.frames(300);
    EXPECT_EQ(milestones(t.effectsFrom(again, t.now())), milestones(t.effectsFrom(1, 289)));
}

// Stop while A's song plays: before the song's cue (frame 50), and during A's zoom-out, which
// that cue began at frame 65 (frame 82), when the cue's key is recorded and the song still plays.
// Either way Stop leaves no key behind, so the next sing-along runs through.
TEST(SingAlong, StopWhileASongPlaysThenPlayAgainRunsThrough) {
    for (int wait : {48, 80}) {
        SCOPED_TRACE(wait == 48 ? "before the song's cue" : "during the zoom-out the song's cue began");
        test::LessonWorld t;
        t.start("ABC Level");
        t.tap("Play");
        t.frames(wait);  // A sings since frame 33
        ASSERT_EQ(t.component<Animator>("Level/Models/A").currentState().name,
                  wait == 48 ? "ZoomInMiddle" : "ZoomOutMiddle");
        t.tap("Stop");
        const long stop = t.now();
        EXPECT_EQ(t.effects(stop), (Effects{"tap Canvas/Stop ok", "play Models/A New State", "play Models/B New State",
                                            "play Models/C New State", "audio Models/A/Song off disabled",
                                            "volume Music 1", "scale Canvas/Stop 0", "button Canvas/Stop off",
                                            "image Canvas/Stop off", "scale Canvas/Play 1", "button Canvas/Play on",
                                            "image Canvas/Play on", "button Canvas/Back on", "button Canvas/SelectA on",
                                            "button Canvas/SelectB on", "button Canvas/SelectC on"}));
        t.frames(100);
        EXPECT_EQ(t.effectsFrom(stop + 1, t.now()), Effects{});
        auto& c = t.component<EnglishAlphaModels>("Level/Models");
        EXPECT_TRUE(c.animationKeys().empty()) << "Stop clears the keys that would block the next sing-along";
        EXPECT_TRUE(c.songKeys().empty());

        const long again = t.now() + 1;
        t.tap("Play");
        t.frames(300);
        const Effects run = milestones(t.effectsFrom(again, t.now()));
        ASSERT_EQ(run.size(), 14u) << "a sing-along of three items";
        EXPECT_EQ(run[2], "+32 audio Models/A/Song on");
        EXPECT_EQ(run.back(), "+288 volume Music 1");
        EXPECT_EQ(c.songIterator(), 3);
    }
}

TEST(SingAlong, StopDuringAZoomInStartsNoSong) {
    test::LessonWorld t;
    t.start("ABC Level");
    t.tap("Play");
    t.frames(10);
    t.tap("Stop");
    t.frames(100);
    EXPECT_EQ(t.count({"Song"}), 0u);
    EXPECT_FLOAT_EQ(t.musicVolume(), 1.0f);
}

TEST(SingAlong, StopLeavesNoKeyThatBlocksACloseUpInShapes) {
    // Shapes' close-up cues on "ZoomInMiddle" like the sing-along; a key left by Stop would keep
    // the zoom-out button of the first item hidden.
    test::LessonWorld t;
    t.start("Shapes level");
    t.tap("Play");
    t.frames(48);
    t.tap("Stop");
    t.frames(5);
    const long tap = t.now() + 1;
    t.tap("SelectCircle");
    t.frames(40);
    EXPECT_EQ(t.firstFrame({"\"button\"", "Canvas/ZoomOut", "true"}), tap + 32);
}

TEST(SingAlong, BackKeyDuringASongLeavesAtOnceAndTheMusicComesBack) {
    test::LessonWorld t;
    t.start("123 level");
    t.tap("Play");
    t.frames(40);
    ASSERT_FLOAT_EQ(t.musicVolume(), 0.1f);
    t.back();
    EXPECT_EQ(t.effects(t.now()), (Effects{"back", "load Main Menu now"}));
    t.frames(1);
    EXPECT_EQ(t.world.sceneName(), "Main Menu");
    EXPECT_EQ(t.effects(t.now()).front(), "volume Music 1");
    EXPECT_FLOAT_EQ(t.musicVolume(), 1.0f);
}

TEST(SingAlong, SongsShorterThanHalfASecondZoomOutAsSoonAsTheyPlay) {
    test::LessonWorld t;
    t.addScene("ABC Level", test::editedFixture("lessons/abc.json", [](test::JsonDoc& j) {
                   for (const char* s : {"songA", "songB", "songC"})
                       test::set(j, std::string("/clips/") + s + "/length", test::JsonNode(0.25));
               }));
    t.start("ABC Level");
    t.tap("Play");
    t.frames(300);
    const Effects run = milestones(t.effectsFrom(1, t.now()));
    ASSERT_GE(run.size(), 5u);
    // The End threshold is negative: the cue fires in the frame the song starts.
    EXPECT_EQ(Effects(run.begin(), run.begin() + 5),
              (Effects{"+0 volume Music 0.1", "+0 play Models/A ZoomInMiddle", "+32 audio Models/A/Song on",
                       "+32 play Models/A ZoomOutMiddle", "+47 audio Models/A/Song off ended"}));
    EXPECT_EQ(run.back(), "+192 volume Music 1");
}

TEST(SingAlong, ItemsWithTheSameNameShareKeysAndStillEachSing) {
    // Two items named "A" (in two rows) make the same cue keys; the keys are cleared after every
    // item, so the second "A" is not blocked by the first.
    test::LessonWorld t;
    t.addScene("ABC Level", test::editedFixture("lessons/abc.json", [](test::JsonDoc& j) {
                   test::JsonNode& models = test::at(j, "/objects/1/children/2");
                   const std::string first = test::writeJson(models["children"][0]);
                   models["children"] = test::jsonIn(j, R"([{"name": "Row1", "children": [)" + first +
                                                            R"(]}, {"name": "Row2", "children": [)" + first + "]}]");
                   // The selection buttons point at the first row's item.
                   for (auto& button : test::at(j, "/objects/1/children/0/children").GetArray())
                       if (std::string_view(button["name"].GetString()).starts_with("Select"))
                           test::set(j, button, "/components/1/onTap/argument", test::textIn(j, "Level/Models/Row1/A"));
               }));
    t.start("ABC Level");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    t.tap("Play");
    t.frames(250);
    EXPECT_EQ(milestones(t.effectsFrom(1, t.now())),
              (Effects{"+0 volume Music 0.1", "+0 play Models/Row1/A ZoomInMiddle", "+32 audio Models/Row1/A/Song on",
                       "+64 play Models/Row1/A ZoomOutMiddle", "+95 audio Models/Row1/A/Song off ended",
                       "+96 play Models/Row2/A ZoomInMiddle", "+128 audio Models/Row2/A/Song on",
                       "+160 play Models/Row2/A ZoomOutMiddle", "+191 audio Models/Row2/A/Song off ended",
                       "+192 volume Music 1"}));
}

TEST(SingAlong, OneItemSingsOnceAndNoItemsMeansPlayDoesNothing) {
    test::LessonWorld t;
    t.addScene("Shapes level", test::editedFixture("lessons/shapes.json", [](test::JsonDoc& j) {
                   test::JsonNode& models = test::at(j, "/objects/1/children/2/children");
                   models.Erase(models.Begin() + 1);
                   test::JsonNode& canvas = test::at(j, "/objects/1/children/0/children");
                   canvas.Erase(canvas.Begin() + 5);  // SelectSquare
               }));
    t.start("Shapes level");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    auto& c = t.component<ShapesModels>("Level/Models");
    t.tap("Play");
    t.frames(120);
    EXPECT_EQ(c.songIterator(), 1);
    EXPECT_FALSE(c.runUpdateSongFlag());
    EXPECT_EQ(t.count({"Circle/Song", "true"}), 1u);

    test::LessonWorld empty;
    empty.addScene("Colors level", test::editedFixture("lessons/colors.json", [](test::JsonDoc& j) {
                       test::at(j, "/objects/1/children/2/children").SetArray();
                       test::JsonNode& canvas = test::at(j, "/objects/1/children/0/children");
                       canvas.Erase(canvas.Begin() + 5);
                       canvas.Erase(canvas.Begin() + 4);
                   }));
    empty.start("Colors level");
    ASSERT_TRUE(empty.errors.empty()) << empty.errors.front();
    const std::size_t before = empty.trace.size();
    empty.tap("Play");
    empty.frames(10);
    EXPECT_EQ(empty.trace.size(), before + 1) << "only the tap itself";
}

// Numbers' own StartAllNormalAnimations ends every poll group: the sing-along's and the close-up's
// with its counting. Called through the shared base too (as SongAudioStop does), it is Numbers' own.
TEST(SingAlong, NumbersStopsItsOtherPollGroupsWithTheNormalAnimations) {
    for (bool throughTheBase : {false, true}) {
        SCOPED_TRACE(throughTheBase ? "called through LessonController" : "called on NumberModels");
        auto stopAll = [&](NumberModels& c) {
            if (throughTheBase)
                static_cast<LessonController<NumberModels>&>(c).StartAllNormalAnimations();
            else
                c.StartAllNormalAnimations();
        };
        {
            test::LessonWorld t;  // in the sing-along
            t.start("123 level");
            auto& c = t.component<NumberModels>("Level/Models");
            t.tap("Play");
            t.frames(40);
            ASSERT_TRUE(c.runUpdateSongFlag());
            stopAll(c);
            EXPECT_FALSE(c.runUpdateSongFlag());
            const long from = t.now() + 1;
            t.frames(200);
            for (const std::string& e : t.effectsFrom(from, t.now()))
                EXPECT_NE(e.find("off ended"), e.npos) << "the sing-along polls no more, yet: " << e;
        }
        {
            test::LessonWorld t;  // in a close-up, counting its pictures
            t.start("123 level");
            auto& c = t.component<NumberModels>("Level/Models");
            t.tap("SelectTwo");
            t.frames(100);
            ASSERT_TRUE(c.runUpdateExampleFlag());
            ASSERT_TRUE(c.runUpdateExampleDotsFlag());
            stopAll(c);
            EXPECT_FALSE(c.runUpdateExampleFlag());
            EXPECT_FALSE(c.runUpdateExampleDotsFlag());
            const long from = t.now() + 1;
            t.frames(200);
            for (const std::string& e : t.effectsFrom(from, t.now()))
                EXPECT_TRUE(e.find(" on") == e.npos || e.find("ended") != e.npos) << "a cue still fired: " << e;
        }
    }
}

// At 60 frames a second a song of 1 s is at 0.49999999999999994 s in double precision 30 steps after
// it starts, and at 0.5 in the single precision that the cue checks compare: its end cue (half a
// second before its end) fires then, not a frame later.
TEST(SingAlong, TheSongsEndCueComparesTheSoundsTimeInSinglePrecision) {
    test::LessonWorld t(WorldOptions{1.0 / 60});
    t.start("ABC Level");
    t.tap("Play");
    t.frames(120);
    const long on = t.firstFrame({"\"audio\"", "Models/A/Song", "true"});
    ASSERT_GT(on, 0);
    EXPECT_EQ(t.firstFrame({"\"play\"", "Models/A", "ZoomOutMiddle"}), on + 30);
}

// Two fingers at once: a selection button and Play tapped in one frame. The first tap wins; the
// close-up and the sing-along never run together (in Shapes and Colors they would share cue keys,
// show the zoom-out button during the sing-along and bring Play back beside Stop).
struct TwoTapsCase {
    const char* scene;
    const char* select;
};

TEST(SingAlong, ASelectionAndPlayTappedInOneFrameRunOnlyTheFirst) {
    for (const TwoTapsCase& c :
         {TwoTapsCase{"ABC Level", "SelectA"}, TwoTapsCase{"123 level", "SelectOne"},
          TwoTapsCase{"Shapes level", "SelectCircle"}, TwoTapsCase{"Colors level", "SelectRed"}}) {
        SCOPED_TRACE(c.scene);
        for (bool playFirst : {false, true}) {
            SCOPED_TRACE(playFirst ? "Play first" : "selection first");
            test::LessonWorld t;
            t.start(c.scene);
            const std::vector<std::string> order =
                playFirst ? std::vector<std::string>{"Play", c.select} : std::vector<std::string>{c.select, "Play"};
            for (const std::string& target : order) t.world.queueInput({InputEvent::Kind::Tap, target, 0, 0, "test"});
            t.world.step();
            t.frames(60);
            const bool stopShown = t.object("Stop").transform().scale.x != 0.0f;
            const bool zoomOutShown = t.object("ZoomOut").transform().scale.x != 0.0f;
            if (playFirst) {
                EXPECT_TRUE(stopShown);
                EXPECT_EQ(t.count({"\"button\"", "Canvas/ZoomOut", "true"}), 0u);
            } else {
                EXPECT_FALSE(stopShown);
                EXPECT_EQ(t.count({"Song\"", "\"playing\":true"}), 0u);
                if (std::string_view(c.scene) != "123 level") {
                    EXPECT_TRUE(zoomOutShown);
                }
            }
        }
    }
}

}  // namespace
}  // namespace ll

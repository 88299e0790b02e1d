// The game of the lessons: rounds of questions on the game's fixture (six shapes), the draw of the
// items to ask, what the child has played, and the game's part of the scene contract.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>

#include "game/FindItDraw.h"
#include "lesson/ShapesModels.h"
#include "support/GameWorld.h"

namespace ll {
namespace {

using Phase = FindIt::Phase;
using test::GameWorld;
using test::kModels;

// Everything the overview had before the round: the music up, Play (and the game button) shown,
// Stop, the speaker and the stars hidden, no sound of the game, the items at rest and their buttons
// bound to the close-up again.
void expectOverviewRestored(GameWorld& t) {
    EXPECT_EQ(t.phase(), Phase::Idle);
    EXPECT_FLOAT_EQ(t.musicVolume(), 1.0f);
    EXPECT_EQ(t.object("Level/Canvas/Play").transform().scale.x, 1.0f);
    EXPECT_TRUE(t.component<Button>("Level/Canvas/Play").enabled());
    EXPECT_TRUE(t.component<Button>("Level/Canvas/Play/Find").acceptsTaps());
    EXPECT_EQ(t.object("Level/Canvas/Stop").transform().scale.x, 0.0f);
    EXPECT_EQ(t.object("Level/Canvas/Speaker").transform().scale.x, 0.0f);
    EXPECT_EQ(t.object("Level/Canvas/Game/Stars").transform().scale.x, 0.0f);
    for (const AudioSource* s : t.game().sounds()) EXPECT_FALSE(s->isPlaying()) << s->object().path();
    for (const auto& item : t.object(kModels).children()) {
        EXPECT_EQ(t.stateOf(item->path()), "New State") << item->path();
        EXPECT_EQ(item->get<Button>()->binding().operation->name, "ZoomInL") << item->path();
    }
    for (const auto& star : t.object("Level/Canvas/Game/Stars").children())
        EXPECT_EQ(star->get<Animator>()->currentState().name, "Off") << star->path();
    EXPECT_EQ(t.component<Button>("Level/Canvas/Stop").binding().operation->name, "SongAudioStop");
}

TEST(FindIt, ARoundOfRightAnswersLightsFiveStarsThenTheOverviewIsBack) {
    GameWorld t;
    t.startRound();
    EXPECT_EQ(t.phase(), Phase::Prompt);
    EXPECT_EQ(t.game().questions(), 5);
    EXPECT_FLOAT_EQ(t.musicVolume(), 0.1f);
    EXPECT_FALSE(t.component<Button>("Level/Canvas/Play/Find").acceptsTaps());  // hidden with Play
    // The speaker shows at once; it takes taps only once the question has been asked.
    EXPECT_EQ(t.object("Level/Canvas/Speaker").transform().scale.x, 1.0f);
    EXPECT_FALSE(t.component<Button>("Level/Canvas/Speaker").acceptsTaps());
    EXPECT_TRUE(t.component<Button>("Level/Canvas/Stop").acceptsTaps());
    EXPECT_TRUE(t.component<Button>("Level/Canvas/Back").acceptsTaps());  // Home stays
    std::vector<std::string> asked;
    for (int q = 1; q <= 5; ++q) {
        ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
        asked.push_back(t.asked());
        if (q > 1) {
            EXPECT_NE(asked[static_cast<std::size_t>(q - 1)], asked[static_cast<std::size_t>(q - 2)]);
        }
        t.tap(t.asked());
        EXPECT_EQ(t.phase(), Phase::Cheer);
        EXPECT_EQ(t.stateOf(asked.back()), "Jump");
        EXPECT_EQ(t.game().score(), q);
        EXPECT_EQ(t.stateOf("Level/Canvas/Game/Stars/Star" + std::to_string(q)), "Lit");
        EXPECT_TRUE(t.game().soundPlaying() == &t.component<AudioSource>(asked.back() + "/Cheer"));
    }
    ASSERT_TRUE(t.runUntilPhase(Phase::Fanfare));
    for (int s = 1; s <= 5; ++s) EXPECT_EQ(t.stateOf("Level/Canvas/Game/Stars/Star" + std::to_string(s)), "Dance");
    for (const auto& item : t.object(kModels).children())
        EXPECT_FALSE(item->get<Button>()->acceptsTaps()) << item->path() << ": the fanfare takes no answer";
    EXPECT_TRUE(t.component<AudioSource>("Level/Canvas/Game/Fanfare").isPlaying());
    ASSERT_TRUE(t.runUntilPhase(Phase::Idle));
    expectOverviewRestored(t);
    // The trace: five questions, five right answers, each for the item asked.
    const auto asks = t.traceWith({"\"ev\":\"ask\""});
    const auto answers = t.traceWith({"\"ev\":\"answer\""});
    ASSERT_EQ(asks.size(), 5u);
    ASSERT_EQ(answers.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NE(asks[i].find("\"item\":\"" + asked[i] + "\""), std::string::npos) << asks[i];
        EXPECT_NE(answers[i].find("\"item\":\"" + asked[i] + "\",\"round\":\"find\",\"right\":true}"),
                  std::string::npos)
            << answers[i];
    }
    // What the child has played: a round finished, each item one box up for each find at the first tap.
    EXPECT_EQ(t.settings.played().at("Shapes level").rounds, 1);
    int up = 0;
    for (const auto& item : t.object(kModels).children()) {
        const int b = t.box(item->name());
        EXPECT_EQ(b, std::count(asked.begin(), asked.end(), item->path())) << item->name();
        up += b;
    }
    EXPECT_EQ(up, 5);
    // The items' buttons open their close-up again.
    t.tap(kModels + "/Circle");
    EXPECT_TRUE(t.component<ShapesModels>(kModels).runUpdateExampleFlag());
}

TEST(FindIt, AMissWigglesTheTappedItemAndSaysItsNameThenAsksAgainAndTwoMissesMakeTheAskedItemGlow) {
    GameWorld t;
    t.startRound();
    ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
    const std::string asked = t.asked();
    const std::string other = t.otherThan(asked);
    t.tap(other);
    EXPECT_EQ(t.phase(), Phase::Wrong);
    EXPECT_EQ(t.stateOf(other), "Wiggle");
    EXPECT_TRUE(t.game().soundPlaying() == &t.component<AudioSource>(other + "/Name"));
    EXPECT_EQ(t.box(t.object(asked).name()), 0);
    ASSERT_TRUE(t.runUntilPhase(Phase::Prompt));  // the question again, for the same item
    EXPECT_EQ(t.asked(), asked);
    EXPECT_EQ(t.stateOf(other), "New State");
    EXPECT_TRUE(t.game().soundPlaying() == &t.component<AudioSource>(asked + "/Prompt"));
    EXPECT_NE(t.stateOf(asked), "Glow");  // one miss: no help yet
    t.answerWrong();
    ASSERT_TRUE(t.runUntilPhase(Phase::Prompt));
    EXPECT_EQ(t.stateOf(asked), "Glow");
    ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));  // it goes on glowing while the question waits
    EXPECT_EQ(t.stateOf(asked), "Glow");
    EXPECT_EQ(t.count({"\"ev\":\"play\"", "Glow"}), 1u);
    t.tap(asked);
    EXPECT_EQ(t.stateOf(asked), "Jump");
    EXPECT_EQ(t.game().score(), 1);
    EXPECT_EQ(t.game().asked(), 1);
    // Found, but not at the first tap: it stays in box 0 and comes back sooner.
    EXPECT_EQ(t.box(t.object(asked).name()), 0);
    EXPECT_EQ(t.count({"\"ev\":\"answer\"", "\"right\":false"}), 2u);
}

// A miss sends the asked item back to box 0 from whatever box it stood in; the item tapped by
// mistake keeps its own box.
TEST(FindIt, AMissPutsTheAskedItemInBoxZeroFromAnyBox) {
    for (int from : {1, 2, 3}) {
        SCOPED_TRACE("every item in box " + std::to_string(from));
        GameWorld t;
        for (const auto& item : t.object(kModels).children())
            t.settings.played()["Shapes level"].boxes[item->name()] = from;
        t.startRound();
        ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
        const std::string asked = t.object(t.asked()).name();
        const std::string other = t.object(t.otherThan(t.asked())).name();
        t.answerWrong();
        EXPECT_EQ(t.box(asked), 0);
        EXPECT_EQ(t.box(other), from);
    }
}

TEST(FindIt, ATapDuringASoundOfTheRoundIsHeldAndTheFirstOneAnswersWhenItEnds) {
    GameWorld t;
    t.startRound();
    const std::string asked = t.asked();
    ASSERT_EQ(t.phase(), Phase::Prompt);
    t.tap(asked);               // during the question
    t.tap(t.otherThan(asked));  // a second tap during the same question is not kept: no item takes it
    EXPECT_EQ(t.count({"\"ev\":\"tap\"", "\"ok\":false"}), 1u);
    EXPECT_EQ(t.phase(), Phase::Prompt);
    EXPECT_EQ(t.count({"\"ev\":\"answer\""}), 0u);
    ASSERT_TRUE(t.runUntilPhase(Phase::Cheer));
    EXPECT_EQ(t.count({"\"ev\":\"answer\""}), 1u);
    EXPECT_EQ(t.count({"\"ev\":\"answer\"", asked, "\"right\":true"}), 1u);
    // The answer comes in the frame after the question ends, never over it.
    const long ended = t.lastFrame({"\"ev\":\"audio\"", asked + "/Prompt", "\"playing\":false"});
    EXPECT_EQ(t.firstFrame({"\"ev\":\"answer\""}), ended + 1);
    // A tap during the cheer answers the next question once it has been asked.
    const std::string choice = t.otherThan(asked);
    t.tap(choice);
    ASSERT_TRUE(t.runUntilPhase(Phase::Prompt));
    EXPECT_EQ(t.count({"\"ev\":\"answer\""}), 1u);
    t.frames(40);  // the question (32 frames) and the frame after it
    EXPECT_NE(t.phase(), Phase::Waiting);
    EXPECT_EQ(t.count({"\"ev\":\"answer\"", choice}), 1u);
}

// Stop and Home in every phase of a round.
struct EndCase {
    const char* name;
    Phase phase;
    const char* how;  // "stop", "home" or "back"
};

class FindItEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(FindItEnds, AtOnceAndNothingOfTheRoundLingers) {
    const EndCase& c = GetParam();
    GameWorld t;
    t.startRound();
    switch (c.phase) {
        case Phase::Prompt: break;
        case Phase::Waiting: ASSERT_TRUE(t.runUntilPhase(Phase::Waiting)); break;
        case Phase::Wrong: t.answerWrong(); break;
        case Phase::Cheer: t.answerRight(); break;
        case Phase::Fanfare:
            for (int q = 0; q < 5; ++q) t.answerRight();
            ASSERT_TRUE(t.runUntilPhase(Phase::Fanfare));
            break;
        case Phase::Shown:
        case Phase::Quiet:
        case Phase::Counting:
        case Phase::Total:
        case Phase::Idle: break;
    }
    ASSERT_EQ(t.phase(), c.phase);
    const std::string how = c.how;
    if (how == "stop") {
        t.tap("Level/Canvas/Stop");
        expectOverviewRestored(t);
        EXPECT_FALSE(t.component<ShapesModels>(kModels).runUpdateSongFlag());  // Stop ended the round only
        EXPECT_EQ(t.settings.played().at("Shapes level").rounds, 0);
        t.frames(200);
        EXPECT_EQ(t.phase(), Phase::Idle);
        // A new round starts from the first question.
        t.startRound();
        EXPECT_EQ(t.game().asked(), 1);
        EXPECT_EQ(t.game().score(), 0);
    } else {
        if (how == "home")
            t.tap("Level/Canvas/Back");
        else
            t.back();
        t.frames(2);
        EXPECT_EQ(t.world.sceneName(), "Main Menu");
        EXPECT_FLOAT_EQ(t.musicVolume(), 1.0f);
        EXPECT_EQ(t.world.findObject("Level/Canvas/Game"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, FindItEnds,
                         ::testing::Values(EndCase{"StopInTheQuestion", Phase::Prompt, "stop"},
                                           EndCase{"StopWhileWaiting", Phase::Waiting, "stop"},
                                           EndCase{"StopAfterAMiss", Phase::Wrong, "stop"},
                                           EndCase{"StopInTheCheer", Phase::Cheer, "stop"},
                                           EndCase{"StopInTheFanfare", Phase::Fanfare, "stop"},
                                           EndCase{"HomeInTheQuestion", Phase::Prompt, "home"},
                                           EndCase{"HomeWhileWaiting", Phase::Waiting, "home"},
                                           EndCase{"HomeAfterAMiss", Phase::Wrong, "home"},
                                           EndCase{"HomeInTheCheer", Phase::Cheer, "home"},
                                           EndCase{"HomeInTheFanfare", Phase::Fanfare, "home"},
                                           EndCase{"BackKeyInTheCheer", Phase::Cheer, "back"}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

TEST(FindIt, ALessonOfThreeItemsAsksThreeQuestions) {
    GameWorld t(test::gameFixtureWith(3));
    t.startRound();
    EXPECT_EQ(t.game().questions(), 3);
    for (int q = 0; q < 3; ++q) t.answerRight();
    ASSERT_TRUE(t.runUntilPhase(Phase::Fanfare));
    EXPECT_EQ(t.game().score(), 3);
    EXPECT_EQ(t.count({"\"ev\":\"ask\""}), 3u);
    EXPECT_EQ(t.stateOf("Level/Canvas/Game/Stars/Star3"), "Dance");
    ASSERT_TRUE(t.runUntilPhase(Phase::Idle));
    expectOverviewRestored(t);
}

// Circle in box 0, Square in box 3: found at the first question, Circle moves up to box 1, still
// the lowest, yet the second question asks for Square, whatever the seed.
TEST(FindIt, ALessonOfTwoItemsNeverAsksTheSameItemTwiceInARow) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        WorldOptions o = test::lessonOptions();
        o.seed = seed;
        GameWorld t(test::gameFixtureWith(2), o);
        t.settings.played()["Shapes level"].boxes = {{"Circle", 0}, {"Square", 3}};
        t.startRound();
        ASSERT_EQ(t.game().questions(), 2);
        std::vector<std::string> asked;
        for (int q = 0; q < 2 && t.runUntilPhase(Phase::Waiting); ++q) {
            asked.push_back(t.object(t.asked()).name());
            t.tap(t.asked());
        }
        EXPECT_EQ(asked, (std::vector<std::string>{"Circle", "Square"}));
    }
}

TEST(FindIt, RoundsAreOnlyStartedFromTheOverview) {
    {  // Play first in a frame: the sing-along wins and the game button is hidden with Play
        GameWorld t;
        t.world.queueInput({InputEvent::Kind::Tap, "Level/Canvas/Play", 0, 0, "test"});
        t.startRound();
        EXPECT_EQ(t.phase(), Phase::Idle);
        EXPECT_TRUE(t.component<ShapesModels>(kModels).runUpdateSongFlag());
    }
    {  // a close-up begun in the same frame wins too
        GameWorld t;
        t.world.queueInput({InputEvent::Kind::Tap, kModels + "/Circle", 0, 0, "test"});
        t.startRound();
        EXPECT_EQ(t.phase(), Phase::Idle);
    }
    {  // the speaker asks again only while the question is open, never over another sound
        GameWorld t;
        t.startRound();
        t.tap("Level/Canvas/Speaker");
        EXPECT_EQ(t.count({"\"ev\":\"audio\"", "/Prompt", "\"playing\":true"}), 1u);
        ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
        t.tap("Level/Canvas/Speaker");
        EXPECT_EQ(t.phase(), Phase::Prompt);
        EXPECT_EQ(t.count({"\"ev\":\"audio\"", "/Prompt", "\"playing\":true"}), 2u);
    }
}

TEST(FindItDraw, TakesTheLowestBoxNeverThePreviousItemAndRepeatsWithItsSeed) {
    DrawRandom random(7);
    const std::vector<int> boxes{3, 0, 2, 0, 1};
    std::set<std::size_t> drawn;
    for (int i = 0; i < 200; ++i) drawn.insert(drawItem(boxes, std::nullopt, random));
    EXPECT_EQ(drawn, (std::set<std::size_t>{1, 3}));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(drawItem(boxes, 1, random), 3u);
    // With one item in the lowest box and that one just asked, the next box up.
    drawn.clear();
    for (int i = 0; i < 200; ++i) drawn.insert(drawItem({2, 0, 2, 1, 1}, 1, random));
    EXPECT_EQ(drawn, (std::set<std::size_t>{3, 4}));
    // Of two items, the other one, even from a higher box.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(drawItem({0, 3}, 0, random), 1u);
    // A single item is asked again: there is no other.
    EXPECT_EQ(drawItem({2}, 0, random), 0u);
    // The same seed, the same draws.
    DrawRandom a(42), b(42), c(43);
    std::vector<std::size_t> fromA, fromB, fromC;
    for (int i = 0; i < 20; ++i) {
        fromA.push_back(drawItem({0, 0, 0, 0, 0, 0}, std::nullopt, a));
        fromB.push_back(drawItem({0, 0, 0, 0, 0, 0}, std::nullopt, b));
        fromC.push_back(drawItem({0, 0, 0, 0, 0, 0}, std::nullopt, c));
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
    // Fixed numbers: the draw is the same on every platform.
    DrawRandom one(1);
    EXPECT_EQ(one.next(), 0x910A2DEC89025CC1ull);
}

// The items asked in a round of right answers with `seed`, from a record where Circle and Heart
// were missed and the others are known.
std::vector<std::string> roundFromTheRecord(std::uint64_t seed) {
    WorldOptions o = test::lessonOptions();
    o.seed = seed;
    GameWorld t(test::readFixture(test::kGameFixture), o);
    t.settings.played()["Shapes level"].boxes = {{"Circle", 0}, {"Square", 3}, {"Triangle", 2},
                                                 {"Star", 3},   {"Heart", 0},  {"Oval", 1}};
    t.startRound();
    std::vector<std::string> asked;
    for (int q = 0; q < 5 && t.runUntilPhase(Phase::Waiting); ++q) {
        asked.push_back(t.object(t.asked()).name());
        t.tap(t.asked());
    }
    return asked;
}

TEST(FindIt, TheRoundAsksTheLowestBoxesFirstInTheOrderItsSeedGives) {
    std::set<std::vector<std::string>> orders;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const std::vector<std::string> asked = roundFromTheRecord(seed);
        ASSERT_EQ(asked.size(), 5u);
        // Box 0 first (both), then box 1 (the two found and Oval, never the one just asked), ...
        EXPECT_EQ((std::set<std::string>{asked[0], asked[1]}), (std::set<std::string>{"Circle", "Heart"}));
        for (std::size_t i = 2; i < 4; ++i)
            EXPECT_TRUE(asked[i] == "Circle" || asked[i] == "Heart" || asked[i] == "Oval") << asked[i];
        for (std::size_t i = 1; i < asked.size(); ++i) EXPECT_NE(asked[i], asked[i - 1]);
        EXPECT_EQ(roundFromTheRecord(seed), asked);  // the same seed, the same round
        orders.insert(asked);
    }
    EXPECT_GT(orders.size(), 1u);
}

// The game's part of the scene contract: a scene whose round would miss a sound, a state or a part
// is refused with the place and what is missing.
void removeChild(test::JsonDoc& scene, const std::string& parent, const std::string& name) {
    test::removeNamed(test::objectAt(scene, parent)["children"], name);
}

void removeState(test::JsonDoc& scene, const std::string& controller, const std::string& state) {
    test::removeNamed(test::at(scene, "/controllers/" + controller + "/states"), state);
}

struct ContractFault {
    const char* what;
    std::function<void(test::JsonDoc&)> edit;
    std::string message;  // the fault's line after the file name
};

class FindItContract : public ::testing::TestWithParam<ContractFault> {};

TEST_P(FindItContract, IsReportedWithItsPlace) {
    test::LessonWorld t;
    t.addScene("Shapes level", test::editedFixture(test::kGameFixture, GetParam().edit));
    auto load = t.scenes.loadNow("Shapes level");
    ASSERT_TRUE(load.blueprint) << testing::PrintToString(load.errors);
    Diagnostics faults("shapes.json");
    t.world.build(*load.blueprint, faults);
    EXPECT_EQ(faults.lines(), std::vector<std::string>{"shapes.json: " + GetParam().message});
}

const std::string kCircle = kModels + "/Circle";

INSTANTIATE_TEST_SUITE_P(
    EveryPart, FindItContract,
    ::testing::Values(
        ContractFault{"AnItemWithoutItsQuestion", [](test::JsonDoc& j) { removeChild(j, kCircle, "Prompt"); },
                      kCircle + ": no object with FindItPrompt (and an AudioSource) below this lesson item: the "
                                "game plays its question"},
        ContractFault{"AnItemWithoutItsName", [](test::JsonDoc& j) { removeChild(j, kCircle, "Name"); },
                      kCircle + ": no object with FindItName (and an AudioSource) below this lesson item: the game "
                                "plays its name"},
        ContractFault{"ACheerThatPlaysAsTheSceneStarts",
                      [](test::JsonDoc& j) {
                          test::set(j, test::objectAt(j, kCircle + "/Cheer"), "/components/1/enabled",
                                    test::JsonNode(true));
                      },
                      kCircle + "/Cheer: the cheer plays as the scene starts: its AudioSource must start disabled "
                                "(\"enabled\": false), the lesson enables it"},
        ContractFault{"NoFanfare", [](test::JsonDoc& j) { removeChild(j, "Level/Canvas/Game", "Fanfare"); },
                      "Level: no object with FindItFanfare (and an AudioSource) below this Level: the game plays "
                      "its fanfare"},
        ContractFault{"NoStars", [](test::JsonDoc& j) { removeChild(j, "Level/Canvas/Game", "Stars"); },
                      "Level: no object with FindItStars (with the stars as its children) below this Level: the "
                      "game lights a star for every item found"},
        ContractFault{"NoSpeaker", [](test::JsonDoc& j) { removeChild(j, "Level/Canvas", "Speaker"); },
                      "Level: no object with FindItSpeaker and a Button below this Level: a round repeats its "
                      "question there"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(FindItContract, EveryItemHasTheGamesStatesAndEveryStarItsOwn) {
    test::LessonWorld t;
    t.addScene("Shapes level", test::editedFixture(test::kGameFixture, [](test::JsonDoc& j) {
                   removeState(j, "item", "Wiggle");
                   removeState(j, "star", "Dance");
               }));
    auto load = t.scenes.loadNow("Shapes level");
    ASSERT_TRUE(load.blueprint);
    Diagnostics faults("shapes.json");
    t.world.build(*load.blueprint, faults);
    std::size_t wiggles = 0, dances = 0;
    for (const std::string& line : faults.lines()) {
        wiggles += line.find("Wiggle") != std::string::npos && line.find("/Models/") != std::string::npos;
        dances += line.find("Dance") != std::string::npos && line.find("/Stars/Star") != std::string::npos;
    }
    EXPECT_EQ(wiggles, 6u) << testing::PrintToString(faults.lines());
    EXPECT_EQ(dances, 5u) << testing::PrintToString(faults.lines());
}

TEST(FindItContract, TheGamesFixtureIsClean) {
    test::LessonWorld t;
    t.addScene("Shapes level", test::readFixture(test::kGameFixture));
    auto load = t.scenes.loadNow("Shapes level");
    ASSERT_TRUE(load.blueprint) << testing::PrintToString(load.errors);
    Diagnostics faults("shapes.json");
    t.world.build(*load.blueprint, faults);
    EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults.lines());
}

}  // namespace
}  // namespace ll

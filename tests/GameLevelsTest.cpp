// The game's levels and help on the game's fixture (six shapes; questions 0.5 s, cheers and names
// 0.25 s, the answer shown 0.5 s, at 64 frames a second): how many items a round offers and that
// only they take taps, how rounds move the level and the record keeps it, the answer shown after
// three misses, and the help for a child who stops tapping.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/FindItDraw.h"
#include "render/AnimationClip.h"
#include "settings/Settings.h"
#include "support/GameWorld.h"

namespace ll {
namespace {

using Phase = FindIt::Phase;
using test::GameWorld;
using test::kModels;

constexpr const char* kLesson = "Shapes level";
constexpr double kStep = 1.0 / 64.0;

// The time of a trace line, from its frame.
double timeOf(const std::string& line) { return static_cast<double>(test::LessonWorld::frameOf(line)) * kStep; }

// Plays one question: `misses` taps on other offered items (three show the answer), then the asked
// item unless the answer was shown.
void playQuestion(GameWorld& t, int misses) {
    for (int m = 0; m < misses && m < FindIt::kMissesBeforeShown; ++m) t.answerWrong();
    if (misses < FindIt::kMissesBeforeShown) t.answerRight();
}

// Plays a whole round, each question with its misses, and waits for the overview.
void playRound(GameWorld& t, const std::vector<int>& missesPerQuestion) {
    t.startRound();
    ASSERT_EQ(t.phase(), Phase::Prompt);
    for (int misses : missesPerQuestion) playQuestion(t, misses);
    ASSERT_TRUE(t.runUntilPhase(Phase::Idle));
}

int level(GameWorld& t) { return t.settings.played()[kLesson].level; }

struct ChoicesCase {
    const char* name;
    std::size_t items;  // of the fixture's six
    int level;
    int choices;
};

class FindItChoices : public ::testing::TestWithParam<ChoicesCase> {};

// The round offers as many items as its level says, the asked one always among them; the others
// are faded, ignore taps and are never asked; the overview has every item back at rest.
TEST_P(FindItChoices, OnlyTheOfferedItemsAreAskedAndTakeTaps) {
    const ChoicesCase& c = GetParam();
    GameWorld t(test::gameFixtureWith(c.items));
    t.settings.played()[kLesson].level = c.level;
    t.startRound();
    EXPECT_EQ(t.game().choices(), c.choices);
    const std::vector<std::string> offered = t.offered();
    const std::vector<std::string> faded = t.offered(false);
    ASSERT_EQ(offered.size(), static_cast<std::size_t>(c.choices));
    for (const std::string& item : faded) {
        EXPECT_EQ(t.stateOf(item), "Faded") << item;
        EXPECT_FALSE(t.component<Button>(item).acceptsTaps()) << item;
    }
    for (const std::string& item : offered) EXPECT_NE(t.stateOf(item), "Faded") << item;
    // A faded item tapped while the question waits: the tap is refused and answers nothing.
    ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
    if (!faded.empty()) {
        t.tap(faded.front());
        EXPECT_EQ(t.count({"\"ev\":\"tap\"", faded.front(), "\"ok\":false"}), 1u);
        EXPECT_EQ(t.count({"\"ev\":\"answer\""}), 0u);
        EXPECT_EQ(t.phase(), Phase::Waiting);
    }
    for (int q = 0; q < t.game().questions(); ++q) t.answerRight();
    ASSERT_TRUE(t.runUntilPhase(Phase::Idle));
    for (const std::string& line : t.traceWith({"\"ev\":\"ask\""})) {
        EXPECT_NE(line.find(",\"choices\":" + std::to_string(c.choices) + "}"), std::string::npos) << line;
        const bool amongThem = std::any_of(offered.begin(), offered.end(), [&](const std::string& item) {
            return line.find("\"item\":\"" + item + "\"") != std::string::npos;
        });
        EXPECT_TRUE(amongThem) << line;
    }
    for (const auto& item : t.object(kModels).children()) {
        EXPECT_EQ(t.stateOf(item->path()), "New State") << item->path();
        EXPECT_TRUE(item->get<Button>()->acceptsTaps()) << item->path();
    }
}

INSTANTIATE_TEST_SUITE_P(
    ByLevel, FindItChoices,
    ::testing::Values(ChoicesCase{"LevelOneOffersThree", 6, 1, 3}, ChoicesCase{"LevelTwoOffersSix", 6, 2, 6},
                      ChoicesCase{"LevelThreeOffersAll", 6, 3, 6}, ChoicesCase{"LevelTwoOfFourOffersFour", 4, 2, 4},
                      ChoicesCase{"LevelOneOfTwoOffersTwo", 2, 1, 2},
                      // A level the record cannot hold reads as the first.
                      ChoicesCase{"LevelZeroIsTheFirst", 6, 0, 3}, ChoicesCase{"LevelSevenIsTheFirst", 6, 7, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindItDraw, TheChoicesAreTheLowestBoxesFirstAndFollowTheSeed) {
    const std::vector<int> boxes{3, 0, 2, 0, 1, 3};
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        DrawRandom random(seed);
        std::vector<bool> offered;
        drawChoices(boxes, 3, random, offered);
        // Both items of box 0 and the one of box 1.
        EXPECT_EQ(offered, (std::vector<bool>{false, true, false, true, true, false})) << seed;
        drawChoices(boxes, 4, random, offered);
        EXPECT_TRUE(offered[1] && offered[3] && offered[4] && offered[2]) << seed;
    }
    // Within one box the seed decides, and the same seed decides the same.
    std::vector<std::vector<bool>> draws;
    for (std::uint64_t seed : {1, 2, 3, 4, 5, 1}) {
        DrawRandom random(seed);
        std::vector<bool> offered;
        drawChoices(std::vector<int>(6, 0), 3, random, offered);
        EXPECT_EQ(std::count(offered.begin(), offered.end(), true), 3);
        draws.push_back(offered);
    }
    EXPECT_EQ(draws.front(), draws.back());
    EXPECT_GT(std::set<std::vector<bool>>(draws.begin(), draws.end()).size(), 1u);
    EXPECT_EQ(choicesAtLevel(1, 26), 3u);
    EXPECT_EQ(choicesAtLevel(2, 26), 6u);
    EXPECT_EQ(choicesAtLevel(3, 26), 26u);
    EXPECT_EQ(choicesAtLevel(2, 5), 5u);
}

// Rounds in a row and the level after each, from the first level unless `start` says otherwise.
struct LevelCase {
    const char* name;
    int start;
    bool fixed;
    std::vector<std::vector<int>> rounds;  // each round: the misses of each of its five questions
    std::vector<int> levels;               // the level after each round
};

const std::vector<int> kGood{0, 0, 0, 0, 0};     // five first-tap finds
const std::vector<int> kFair{0, 0, 0, 1, 1};     // three first-tap finds, two misses
const std::vector<int> kPoor{1, 2, 0, 3, 3};     // three finds, nine misses
const std::vector<int> kFourOf5{0, 0, 0, 0, 2};  // four first-tap finds, as many misses as finds or fewer

class FindItLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(FindItLevels, MoveWithTheRoundsAndTheTraceSaysWhen) {
    const LevelCase& c = GetParam();
    GameWorld t;
    t.settings.played()[kLesson].level = c.start;
    t.settings.played()[kLesson].levelFixed = c.fixed;
    int before = c.start;
    for (std::size_t r = 0; r < c.rounds.size(); ++r) {
        SCOPED_TRACE("round " + std::to_string(r + 1));
        const std::size_t answersBefore = t.count({"\"ev\":\"answer\""});
        playRound(t, c.rounds[r]);
        EXPECT_EQ(level(t), c.levels[r]);
        // Only the round's last answer names the level, and only when it moved.
        const std::vector<std::string> answers = t.traceWith({"\"ev\":\"answer\""});
        const std::vector<std::string> withLevel = t.traceWith({"\"ev\":\"answer\"", "\"level\":"});
        const std::size_t movedBefore =
            std::count_if(answers.begin(), answers.begin() + static_cast<long>(answersBefore),
                          [](const std::string& l) { return l.find("\"level\":") != std::string::npos; });
        if (c.levels[r] != before) {
            ASSERT_EQ(withLevel.size(), movedBefore + 1);
            EXPECT_EQ(withLevel.back(), answers.back());
            EXPECT_NE(answers.back().find(",\"level\":" + std::to_string(c.levels[r]) + "}"), std::string::npos)
                << answers.back();
        } else {
            EXPECT_EQ(withLevel.size(), movedBefore);
        }
        before = c.levels[r];
        // The next round offers what the new level says.
        t.startRound();
        EXPECT_EQ(t.game().choices(), static_cast<int>(choicesAtLevel(c.levels[r], 6)));
        t.tap("Level/Canvas/Stop");
    }
    // Rounds stopped midway move nothing.
    EXPECT_EQ(level(t), c.levels.back());
}

INSTANTIATE_TEST_SUITE_P(
    Rounds, FindItLevels,
    ::testing::Values(LevelCase{"TwoGoodRoundsMoveUp", 1, false, {kGood, kGood}, {1, 2}},
                      LevelCase{"FourFirstTapFindsAreGood", 1, false, {kFourOf5, kGood}, {1, 2}},
                      LevelCase{"AFairRoundBreaksTheRun", 1, false, {kGood, kFair, kGood, kGood}, {1, 1, 1, 2}},
                      LevelCase{"APoorRoundMovesDown", 2, false, {kPoor}, {1}},
                      LevelCase{"APoorRoundBreaksTheRunToo", 2, false, {kGood, kPoor, kGood}, {2, 1, 1}},
                      LevelCase{"NoneBelowTheFirst", 1, false, {kPoor, kPoor}, {1, 1}},
                      LevelCase{"NoneAboveTheThird", 3, false, {kGood, kGood}, {3, 3}},
                      LevelCase{"UpToTheThird", 2, false, {kGood, kGood}, {2, 3}},
                      LevelCase{"AFixedLevelStays", 2, true, {kGood, kGood, kPoor}, {2, 2, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindItLevels, TheRunOfGoodRoundsIsKeptInTheRecordAcrossWorlds) {
    Settings record;
    {
        GameWorld t;
        playRound(t, kGood);
        EXPECT_EQ(t.settings.played()[kLesson].goodRounds, 1);
        record = parseSettings(writeSettings(t.settings));
    }
    GameWorld t;
    t.settings = record;
    playRound(t, kGood);
    EXPECT_EQ(level(t), 2);
    EXPECT_EQ(t.settings.played()[kLesson].goodRounds, 0);
}

TEST(FindItHelp, ThreeMissesShowTheAnswerAndTheRoundMovesOnWithoutAStar) {
    GameWorld t;
    t.startRound();
    ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
    const std::string asked = t.asked();
    t.answerWrong();
    t.answerWrong();
    ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));  // asked again, glowing
    EXPECT_EQ(t.count({"\"ev\":\"hint\"", asked, "\"kind\":\"glow\""}), 1u);
    t.answerWrong();
    ASSERT_TRUE(t.runUntilPhase(Phase::Shown));
    EXPECT_EQ(t.count({"\"ev\":\"hint\"", asked, "\"kind\":\"shown\""}), 1u);
    EXPECT_EQ(t.stateOf(asked), "Jump");
    EXPECT_TRUE(t.game().soundPlaying() == &t.component<AudioSource>(asked + "/Shown"));
    EXPECT_FALSE(t.component<Button>(asked).acceptsTaps());  // it is shown, not found
    EXPECT_EQ(t.game().score(), 0);
    EXPECT_EQ(t.stateOf("Level/Canvas/Game/Stars/Star1"), "Off");
    EXPECT_EQ(t.box(t.object(asked).name()), 0);
    ASSERT_TRUE(t.runUntilPhase(Phase::Prompt));
    EXPECT_EQ(t.game().asked(), 2);
    EXPECT_NE(t.asked(), asked);
    EXPECT_EQ(t.stateOf(asked), "New State");
    // Heard three times: asked, and again after each of the first two misses.
    EXPECT_EQ(t.count({"\"ev\":\"audio\"", asked + "/Prompt", "\"playing\":true"}), 3u);
    // The round goes on to its end; the star of a shown answer stays off.
    for (int q = 2; q <= 5; ++q) t.answerRight();
    ASSERT_TRUE(t.runUntilPhase(Phase::Fanfare));
    EXPECT_EQ(t.game().score(), 4);
}

TEST(FindItHelp, WithoutItsClipTheAnswerIsShownWithoutTheVoice) {
    GameWorld t(test::editedFixture(test::kGameFixture, [](test::JsonDoc& j) {
        // Every item of the fixture has its answer-shown clip: take each away.
        for (test::JsonNode& item :
             test::named(test::at(j, "/objects/1/children/0/children"), "Models")["children"].GetArray())
            test::removeNamed(item["children"], "Shown");
    }));
    EXPECT_TRUE(t.errors.empty()) << testing::PrintToString(t.errors);
    t.startRound();
    ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
    const std::string asked = t.asked();
    for (int m = 0; m < 3; ++m) t.answerWrong();
    ASSERT_TRUE(t.runUntilPhase(Phase::Shown));
    const double shownAt = t.world.time();
    EXPECT_EQ(t.stateOf(asked), "Jump");
    EXPECT_EQ(t.game().soundPlaying(), nullptr);
    ASSERT_TRUE(t.runUntilPhase(Phase::Prompt));
    EXPECT_NEAR(t.world.time() - shownAt, FindIt::kShownSeconds, 2 * kStep);
    EXPECT_EQ(t.game().asked(), 2);
}

// A question is heard at most four times, however the child asks: the speaker, a silence, misses.
TEST(FindItHelp, AQuestionIsAskedAtMostFourTimes) {
    GameWorld t;
    t.startRound();
    ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
    const std::string asked = t.asked();
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(t.component<Button>("Level/Canvas/Speaker").acceptsTaps());
        t.tap("Level/Canvas/Speaker");
        ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
    }
    EXPECT_EQ(t.game().hearings(), 4);
    EXPECT_FALSE(t.component<Button>("Level/Canvas/Speaker").acceptsTaps());
    t.answerWrong();  // the question is not asked again: the round waits for the answer
    ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
    t.runUntil(t.world.time() + 20.0);  // silences: the glow, not the question
    t.answerWrong();
    ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
    EXPECT_EQ(t.count({"\"ev\":\"audio\"", asked + "/Prompt", "\"playing\":true"}), 4u);
    EXPECT_EQ(t.count({"\"ev\":\"hint\"", asked, "\"kind\":\"again\""}), 0u);
    EXPECT_EQ(t.count({"\"ev\":\"hint\"", asked, "\"kind\":\"glow\""}), 1u);
    EXPECT_EQ(t.stateOf(asked), "Glow");
}

// A child who stops: the question again after 8 s of silence, the glow after a second silence, and
// 45 s after the last tap the round ends by itself, its stars lit a moment longer.
TEST(FindItHelp, AChildWhoStopsHearsTheQuestionAgainThenSeesTheGlowThenTheRoundEnds) {
    GameWorld t;
    t.startRound();
    ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
    t.tap(t.asked());  // the first question found: its star is lit
    const double lastTap = t.world.time();
    ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
    const double waiting = t.world.time();
    const std::string asked = t.asked();
    t.runUntil(lastTap + FindIt::kQuietEndSeconds - 5.0);
    // Long past the few cycles after which an untouched loop rests, the glow still pulses.
    std::set<float> glowTimes;
    while (t.world.time() < lastTap + FindIt::kQuietEndSeconds - 0.5) {
        t.frames(1);
        glowTimes.insert(shownClipTime(t.component<Animator>(asked)));
    }
    EXPECT_GT(glowTimes.size(), 10u) << "the glow a waiting child is shown keeps moving";
    ASSERT_EQ(t.phase(), Phase::Waiting);
    const std::vector<std::string> again = t.traceWith({"\"ev\":\"hint\"", "\"kind\":\"again\""});
    const std::vector<std::string> glow = t.traceWith({"\"ev\":\"hint\"", "\"kind\":\"glow\""});
    ASSERT_EQ(again.size(), 1u);
    ASSERT_EQ(glow.size(), 1u);
    EXPECT_NE(again[0].find(asked), std::string::npos);
    EXPECT_NEAR(timeOf(again[0]) - waiting, FindIt::kSilenceSeconds, 2 * kStep);
    EXPECT_EQ(t.count({"\"ev\":\"audio\"", asked + "/Prompt", "\"playing\":true"}), 2u);
    // The second silence counts from the end of the question asked again (0.5 s).
    EXPECT_NEAR(timeOf(glow[0]) - timeOf(again[0]), 0.5 + FindIt::kSilenceSeconds, 2 * kStep);
    EXPECT_EQ(t.stateOf(asked), "Glow");
    t.runUntil(lastTap + FindIt::kQuietEndSeconds + 2 * kStep);
    ASSERT_EQ(t.phase(), Phase::Quiet);
    // Quiet: nothing plays or takes an answer; the stars so far stay lit, the music waits.
    EXPECT_EQ(t.game().soundPlaying(), nullptr);
    EXPECT_EQ(t.stateOf("Level/Canvas/Game/Stars/Star1"), "Lit");
    EXPECT_EQ(t.object("Level/Canvas/Game/Stars").transform().scale.x, 1.0f);
    EXPECT_FALSE(t.component<Button>(asked).acceptsTaps());
    EXPECT_FALSE(t.component<Button>("Level/Canvas/Speaker").acceptsTaps());
    t.runUntil(lastTap + FindIt::kQuietEndSeconds + FindIt::kQuietStarsSeconds + 2 * kStep);
    EXPECT_EQ(t.phase(), Phase::Idle);
    EXPECT_FLOAT_EQ(t.musicVolume(), 1.0f);
    EXPECT_EQ(t.stateOf("Level/Canvas/Game/Stars/Star1"), "Off");
    EXPECT_EQ(t.object("Level/Canvas/Game/Stars").transform().scale.x, 0.0f);
    EXPECT_EQ(t.component<Button>(asked).binding().operation->name, "ZoomInL");
    // A round nobody finished: no round counted, no level moved.
    EXPECT_EQ(t.settings.played()[kLesson].rounds, 0);
    EXPECT_EQ(t.count({"\"ev\":\"answer\"", "\"level\":"}), 0u);
}

// A round begun and never touched ends too, and a tap restarts the silence.
TEST(FindItHelp, ARoundWithNoTapAtAllEndsAndATapRestartsTheSilence) {
    GameWorld t;
    t.startRound();
    const double start = t.world.time();
    t.runUntil(start + FindIt::kQuietEndSeconds + FindIt::kQuietStarsSeconds + 0.1);
    EXPECT_EQ(t.phase(), Phase::Idle);
    EXPECT_EQ(t.count({"\"ev\":\"hint\"", "\"kind\":\"again\""}), 1u);

    t.startRound();
    ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
    t.runUntil(t.world.time() + FindIt::kSilenceSeconds - 1.0);
    t.tap("Level/Canvas/Speaker");  // the child asks: the silence starts again
    ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
    const double waiting = t.world.time();
    t.runUntil(waiting + FindIt::kSilenceSeconds - 0.1);
    EXPECT_EQ(t.count({"\"ev\":\"hint\"", "\"kind\":\"again\""}), 1u);
    t.runUntil(waiting + FindIt::kSilenceSeconds + 2 * kStep);
    EXPECT_EQ(t.count({"\"ev\":\"hint\"", "\"kind\":\"again\""}), 2u);
}

// The level in the record: read back as written, and anything but 1, 2 or 3 read as 1.
TEST(FindItRecord, TheLevelIsKeptAndAnUnusableOneReadsAsTheFirst) {
    const auto levelIn = [](const std::string& field) {
        std::string problem;
        const Settings s = parseSettings(
            R"({"version":1,"played":{"Shapes level":{"rounds":2,"boxes":{"Circle":1})" + field + "}}}", &problem);
        return std::make_pair(s.played().at(kLesson), problem);
    };
    const struct {
        const char* field;
        int level;
        bool noted;
    } cases[] = {{"", 1, false},
                 {R"(,"level":2)", 2, false},
                 {R"(,"level":3.0)", 3, false},
                 {R"(,"level":0)", 1, true},
                 {R"(,"level":4)", 1, true},
                 {R"(,"level":-2)", 1, true},
                 {R"(,"level":2.5)", 1, true},
                 {R"(,"level":"2")", 1, true},
                 {R"(,"level":true)", 1, true},
                 {R"(,"level":1e999)", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const auto [progress, problem] = levelIn(c.field);
        EXPECT_EQ(progress.level, c.level);
        EXPECT_EQ(progress.rounds, 2);  // the rest of the lesson is read all the same
        EXPECT_EQ(progress.boxes.at("Circle"), 1);
        EXPECT_EQ(problem.find("level") != std::string::npos, c.noted) << problem;
    }
    // A fixed level and a run of good rounds come back as written; the defaults write nothing new,
    // so a record of an app without levels is written as it was.
    Settings s;
    s.played()[kLesson].level = 3;
    s.played()[kLesson].levelFixed = true;
    s.played()["ABC Level"].goodRounds = 1;
    s.played()["123 level"].rounds = 4;
    const std::string text = writeSettings(s);
    EXPECT_NE(text.find(R"("Shapes level":{"rounds":0,"boxes":{},"level":3,"levelFixed":true})"), std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("123 level":{"rounds":4,"boxes":{}})"), std::string::npos) << text;
    const SettingsRecord back = readSettingsRecord(text);
    EXPECT_EQ(back.kind, RecordKind::Usable);
    EXPECT_EQ(back.settings, s);
    std::string problem;
    EXPECT_EQ(parseSettings(R"({"version":1,"played":{"ABC Level":{"levelFixed":1,"goodRounds":3}}})", &problem)
                  .played()
                  .at("ABC Level"),
              LessonProgress{});
    EXPECT_NE(problem.find("levelFixed"), std::string::npos);
    EXPECT_NE(problem.find("goodRounds"), std::string::npos);
}

// The round reads the level from the record the platform keeps, and writes the new one there.
TEST(FindItRecord, ARoundTakesItsLevelFromTheRecordAndLeavesTheNewOneThere) {
    GameWorld t;
    t.settings = parseSettings(R"({"version":1,"played":{"Shapes level":{"level":2,"goodRounds":1}}})");
    t.startRound();
    EXPECT_EQ(t.game().level(), 2);
    EXPECT_EQ(t.game().choices(), 6);
    t.tap("Level/Canvas/Stop");
    playRound(t, kGood);
    EXPECT_NE(writeSettings(t.settings).find(R"("level":3)"), std::string::npos) << writeSettings(t.settings);
}

}  // namespace
}  // namespace ll

// Match it: the game's round with a picture that asks for its partner, on the game's fixture with
// four of its six shapes given a Match it question and picture (the oval and the heart have none:
// they may be offered, never asked). Its record is its own, beside Find it's.

#include <gtest/gtest.h>

#include <set>

#include "settings/Settings.h"
#include "support/BundledWorld.h"
#include "support/GameWorld.h"

namespace ll {
namespace {

using Phase = FindIt::Phase;
using test::GameWorld;
using test::kModels;

const std::set<std::string> kAskable = {"Circle", "Square", "Triangle", "Star"};
const std::string kCues = "Level/Canvas/Game/Cues";

std::string matchFixture(bool withCues = true) {
    return test::editedFixture(test::kGameFixture, [withCues](test::JsonDoc& j) {
        test::set(j, "/controllers/cue",
                  test::jsonIn(j, R"({"states": [{"name": "New State", "length": 1.0, "loop": true},
                                                 {"name": "Ask", "length": 0.5}, {"name": "Jump", "length": 0.25}]})"));
        std::string cues;
        for (const std::string& name : kAskable) {
            test::set(j, "/clips/match" + name, test::jsonIn(j, R"({"length": 0.5})"));
            test::append(j, test::objectAt(j, kModels + "/" + name)["children"],
                         test::jsonIn(j, R"({"name": "MatchPrompt", "components": [{"type": "MatchItPrompt"},
                                             {"type": "AudioSource", "clip": "match)" +
                                             name + "\"}]}"));
            cues += std::string(cues.empty() ? "" : ",") + R"({"name": ")" + name +
                    R"(", "transform": {"scale": 0}, "children": [{"name": "Picture", "components":
                       [{"type": "Animator", "controller": "cue"}]}]})";
        }
        if (withCues)
            test::append(j, test::objectAt(j, "Level/Canvas/Game")["children"],
                         test::jsonIn(j, R"({"name": "Cues", "components": [{"type": "MatchItCues"}], "children": [)" +
                                             cues + "]}"));
        test::append(j, test::objectAt(j, "Level/Canvas/Play")["children"],
                     test::jsonIn(j, R"({"name": "Match", "components": [{"type": "MatchItButton"},
                         {"type": "Button", "onTap": {"target": "Level/Canvas/Game", "component": "FindIt",
                          "operation": "StartMatch"}}, {"type": "Image"}]})"));
    });
}

class MatchWorld : public GameWorld {
public:
    MatchWorld() : GameWorld(matchFixture()) {}
    void startMatch() { tap("Level/Canvas/Play/Match"); }
    float cueScale(const std::string& name) { return object(kCues + "/" + name).transform().scale.x; }
    std::string askedName() { return object(asked()).name(); }
};

TEST(MatchIt, ARoundAsksOnlyWhatHasAPictureShowsItAndKeepsItsOwnRecord) {
    MatchWorld t;
    t.startMatch();
    EXPECT_EQ(t.game().kind(), RoundKind::Match);
    EXPECT_EQ(t.game().questions(), 4) << "four items have a picture to ask with";
    // At the first level the three choices are all items it can ask for.
    for (const std::string& item : t.offered()) EXPECT_TRUE(kAskable.count(t.object(item).name())) << item;
    bool missed = false;
    for (int q = 1; q <= 4; ++q) {
        ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
        const std::string asked = t.askedName();
        ASSERT_TRUE(kAskable.count(asked)) << asked;
        // Its picture alone shows, flown in, and its own question was heard.
        for (const std::string& name : kAskable) EXPECT_EQ(t.cueScale(name), name == asked ? 1.0f : 0.0f) << name;
        EXPECT_EQ(t.stateOf(kCues + "/" + asked + "/Picture"), "Ask");
        EXPECT_EQ(t.game().hearings(), 1);
        if (!missed) {
            // A wrong tap: the tapped item says its name, and the question comes again.
            missed = true;
            const std::string other = t.otherThan(t.asked());
            t.tap(other);
            EXPECT_EQ(t.phase(), Phase::Wrong);
            EXPECT_EQ(t.stateOf(other), "Wiggle");
            EXPECT_TRUE(t.game().soundPlaying() == &t.component<AudioSource>(other + "/Name"));
            ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
            EXPECT_EQ(t.game().hearings(), 2);
        }
        t.tap(t.asked());
        EXPECT_EQ(t.phase(), Phase::Cheer);
        EXPECT_EQ(t.stateOf(kCues + "/" + asked + "/Picture"), "Jump") << "the pair jumps together";
        EXPECT_EQ(t.stateOf(t.asked()), "Jump");
    }
    ASSERT_TRUE(t.runUntilPhase(Phase::Idle));
    for (const std::string& name : kAskable) EXPECT_EQ(t.cueScale(name), 0.0f) << name;
    // Every question was heard with Match it's voice, never Find it's; the trace names the round.
    EXPECT_EQ(t.count({"\"ev\":\"ask\"", "\"round\":\"match\""}), 4u);
    EXPECT_EQ(t.count({"\"ev\":\"answer\"", "\"round\":\"match\""}), 5u);
    EXPECT_EQ(t.count({"\"ev\":\"audio\"", "/Prompt\"", "\"playing\":true"}), 0u);
    const LessonProgress& p = t.settings.played().at("Shapes level");
    ASSERT_EQ(p.kinds.count("match"), 1u);
    EXPECT_EQ(p.kinds.at("match").rounds, 1);
    // Only what it can ask has a box of Match it.
    std::set<std::string> boxed;
    for (const auto& [item, box] : p.kinds.at("match").boxes) boxed.insert(item);
    EXPECT_EQ(boxed, kAskable);
    EXPECT_EQ(p.rounds, 0) << "Find it's record is untouched";
    EXPECT_TRUE(p.boxes.empty());
}

// Each lesson kind that matches, on the bundled content: the question's picture is its partner's
// (the capital letter, the thing), a wrong tap says the tapped item's name, the right one cheers.
struct BundledMatch {
    const char* scene;
    const char* pictureOf;  // what the first question's picture shows: "text" or "picture"
};

class MatchItInEveryLesson : public ::testing::TestWithParam<BundledMatch> {};

TEST_P(MatchItInEveryLesson, AWrongThenARightAnswer) {
    test::BundledWorld b;
    b.start(GetParam().scene);
    const std::string canvas = "Lesson/Level/Canvas";
    b.tap(canvas + "/Play/Match");
    const FindIt& game = b.component<FindIt>(canvas + "/Game");
    ASSERT_EQ(game.kind(), RoundKind::Match);
    ASSERT_TRUE(b.runUntil([&] { return game.phase() == Phase::Waiting; }, 10.0));
    const Object& asked = *game.askedItem();
    const Object& cue = b.object(canvas + "/Game/Cues/" + asked.name() + "/Picture");
    EXPECT_EQ(cue.parent()->transform().scale.x, 1.0f);
    const bool text = std::string(GetParam().pictureOf) == "text";
    EXPECT_TRUE(text ? cue.getByTypeName("Text") != nullptr : cue.getByTypeName("Picture") != nullptr);
    std::string other;
    for (const auto& item : b.object(canvas + "/Models").children())
        if (item.get() != &asked && game.offers(*item)) other = item->path();
    ASSERT_FALSE(other.empty());
    b.tap(other);
    EXPECT_EQ(game.phase(), Phase::Wrong);
    EXPECT_TRUE(game.soundPlaying() == b.object(other + "/Name").get<AudioSource>());
    ASSERT_TRUE(b.runUntil([&] { return game.phase() == Phase::Waiting; }, 10.0));
    b.tap(asked.path());
    EXPECT_EQ(game.phase(), Phase::Cheer);
    EXPECT_EQ(game.score(), 1);
    EXPECT_TRUE(game.soundPlaying() == b.object(asked.path() + "/Cheer").get<AudioSource>());
}

INSTANTIATE_TEST_SUITE_P(Lessons, MatchItInEveryLesson,
                         ::testing::Values(BundledMatch{"ABC Level", "text"}, BundledMatch{"Shapes level", "picture"},
                                           BundledMatch{"Colors level", "picture"}),
                         [](const auto& info) { return std::string(info.param.scene).substr(0, 3); });

// Stop, Home and the back key end a Match it round in every phase, its picture gone with it.
struct Ending {
    Phase phase;
    const char* how;
};

class MatchItEnds : public ::testing::TestWithParam<Ending> {};

TEST_P(MatchItEnds, AtOnceWithNothingLeft) {
    MatchWorld t;
    t.startMatch();
    const Ending c = GetParam();
    if (c.phase == Phase::Waiting || c.phase == Phase::Wrong || c.phase == Phase::Cheer) {
        ASSERT_TRUE(t.runUntilPhase(Phase::Waiting));
    }
    if (c.phase == Phase::Wrong) t.tap(t.otherThan(t.asked()));
    if (c.phase == Phase::Cheer) t.tap(t.asked());
    ASSERT_EQ(t.phase(), c.phase);
    const std::string how = c.how;
    if (how == "stop") {
        t.tap("Level/Canvas/Stop");
        EXPECT_EQ(t.phase(), Phase::Idle);
        for (const std::string& name : kAskable) EXPECT_EQ(t.cueScale(name), 0.0f) << name;
        for (const AudioSource* s : t.game().sounds()) EXPECT_FALSE(s->isPlaying()) << s->object().path();
        EXPECT_EQ(t.object("Level/Canvas/Play").transform().scale.x, 1.0f);
        EXPECT_EQ(t.settings.played().at("Shapes level").kinds.at("match").rounds, 0);
        // Find it starts afresh after it.
        t.startRound();
        EXPECT_EQ(t.game().kind(), RoundKind::Find);
        EXPECT_EQ(t.count({"\"ev\":\"ask\"", "\"round\":\"find\""}), 1u);
    } else {
        if (how == "home")
            t.tap("Level/Canvas/Back");
        else
            t.back();
        t.frames(2);
        EXPECT_EQ(t.world.sceneName(), "Main Menu");
        EXPECT_FLOAT_EQ(t.musicVolume(), 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, MatchItEnds,
                         ::testing::Values(Ending{Phase::Prompt, "stop"}, Ending{Phase::Waiting, "stop"},
                                           Ending{Phase::Wrong, "stop"}, Ending{Phase::Cheer, "stop"},
                                           Ending{Phase::Prompt, "home"}, Ending{Phase::Wrong, "home"},
                                           Ending{Phase::Waiting, "back"}, Ending{Phase::Cheer, "back"}));

TEST(MatchIt, AQuestionWithoutItsPictureIsAFaultOfTheItem) {
    test::LessonWorld t;
    t.addScene("Shapes level", matchFixture(false));
    auto load = t.scenes.loadNow("Shapes level");
    ASSERT_TRUE(load.blueprint) << testing::PrintToString(load.errors);
    Diagnostics faults("shapes.json");
    t.world.build(*load.blueprint, faults);
    ASSERT_EQ(faults.lines().size(), kAskable.size()) << testing::PrintToString(faults.lines());
    EXPECT_NE(faults.lines().front().find("a Match it question but no picture"), std::string::npos);
}

// The record: a lesson without other kinds of round writes as it always did; with them, they read
// back the same, and a bad one is dropped alone.
TEST(MatchItRecord, KindsAreWrittenOnlyWhenPlayedAndReadBackWhole) {
    Settings s;
    s.played()["ABC Level"].rounds = 2;
    s.played()["ABC Level"].boxes = {{"A", 1}};
    const std::string plain = writeSettings(s);
    EXPECT_EQ(plain.find("kinds"), std::string::npos);
    s.played()["ABC Level"].kinds["match"] = RoundRecord{3, {{"A", 2}, {"B", 0}}, 2, 1};
    const std::string text = writeSettings(s);
    EXPECT_NE(text.find(R"("kinds":{"match":{"rounds":3,"boxes":{"A":2,"B":0},"level":2,"goodRounds":1}})"),
              std::string::npos)
        << text;
    std::string problem;
    EXPECT_EQ(parseSettings(text, &problem), s);
    EXPECT_EQ(problem, "");
    const Settings bad = parseSettings(
        R"({"version":1,"played":{"ABC Level":{"rounds":1,"boxes":{},"kinds":{"match":{"rounds":-1,"level":7},"count":4}}}})",
        &problem);
    EXPECT_EQ(bad.played().at("ABC Level").rounds, 1);
    EXPECT_EQ(bad.played().at("ABC Level").kinds.at("match"), RoundRecord{});
    EXPECT_EQ(bad.played().at("ABC Level").kinds.count("count"), 0u);
    EXPECT_EQ(
        problem,
        "played/ABC Level/kinds/count: a kind of round without a name or a record; "
        "played/ABC Level/kinds/match/rounds is not a count; played/ABC Level/kinds/match/level is not 1, 2 or 3");
}

}  // namespace
}  // namespace ll

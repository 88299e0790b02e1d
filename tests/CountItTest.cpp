// Count it: the game's round that counts a group with the child before asking how many, on the
// game's fixture with Count it's parts (support/CountFixture.h).

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "support/CountFixture.h"

namespace ll {
namespace {

using Phase = FindIt::Phase;
using test::countFixture;
using test::GameWorld;
using test::JsonNode;
using test::kGroups;
using test::kGroupsPath;
using test::kModels;

// The helpers build their paths from the question the game is asking at the moment of the call, so
// the same call names another group once the game moves on. A test that needs a group after that
// has to keep the name in a local first.
class CountWorld : public GameWorld {
public:
    explicit CountWorld(const std::string& scene = countFixture()) : GameWorld(scene) {}
    void startCount() { tap("Level/Canvas/Play/Count"); }
    std::string askedName() { return object(asked()).name(); }
    std::string group() { return kGroupsPath + "/" + askedName(); }
    // An object carries its group's name and its number from 1: for Square and k = 2 the path ends
    // in "/Square/Square 2".
    std::string objectOf(int k) { return group() + "/" + askedName() + " " + std::to_string(k); }
    // Taps each object of the asked group once, a frame apart.
    void countAll() {
        // The bound and the path are both read afresh on each pass, so this relies on the question
        // staying the same until the last object is tapped. Call it only while nothing in the
        // group is counted yet.
        for (int k = 1; k <= kGroups.at(askedName()); ++k) {
            tap(objectOf(k));
            frames(1);
        }
    }
};

TEST(CountIt, EveryObjectIsCountedOnceThenTheTotalAndHowMany) {
    CountWorld t;
    t.startCount();
    EXPECT_EQ(t.game().kind(), RoundKind::Count);
    EXPECT_EQ(t.game().questions(), 3) << "three items have a group to count";
    for (const std::string& item : t.offered()) EXPECT_TRUE(kGroups.count(t.object(item).name())) << item;
    ASSERT_EQ(t.phase(), Phase::Counting);
    const std::string asked = t.askedName();
    const int n = kGroups.at(asked);
    // A group is shown and hidden by its scale: 1 while it is being counted, 0 at all other times
    // checked here.
    EXPECT_EQ(t.object(t.group()).transform().scale.x, 1.0f);
    EXPECT_EQ(t.game().groupSize(), n);
    // The numbers take no answer while the group is counted.
    for (const auto& item : t.object(kModels).children()) EXPECT_FALSE(item->get<Button>()->acceptsTaps());
    for (int k = 1; k <= n; ++k) {
        t.tap(t.objectOf(k));
        EXPECT_EQ(t.game().counted(), k);
        EXPECT_EQ(t.stateOf(t.objectOf(k)), "Lit");
        EXPECT_TRUE(t.game().soundPlaying() ==
                    &t.component<AudioSource>("Level/Canvas/Game/Voices/" + std::to_string(k)));
        // A second tap on a lit object counts nothing.
        t.tap(t.objectOf(k));
        EXPECT_EQ(t.game().counted(), k);
        t.frames(1);
    }
    // Each object was tapped twice, so a group of 3 had 6 taps and must have logged 3 counts. The
    // next line shows that the last number was among them exactly once.
    EXPECT_EQ(t.count({"\"ev\":\"count\""}), static_cast<std::size_t>(n));
    EXPECT_EQ(t.count({"\"ev\":\"count\"", "\"n\":" + std::to_string(n)}), 1u);
    ASSERT_TRUE(t.runUntilPhase(Phase::Total));
    t.frames(30);
    EXPECT_TRUE(t.game().soundPlaying() == &t.component<AudioSource>(t.asked() + "/Total"));
    EXPECT_EQ(t.stateOf(t.asked()), "Jump");
    ASSERT_TRUE(t.runUntilPhase(Phase::Prompt));
    EXPECT_TRUE(t.game().soundPlaying() == &t.component<AudioSource>("Level/Canvas/Game/HowMany"));
    EXPECT_EQ(t.object(kGroupsPath + "/" + asked).transform().scale.x, 0.0f) << "the numbers stand clear";
    t.answerRight();
    EXPECT_EQ(t.phase(), Phase::Cheer);
    EXPECT_EQ(t.game().score(), 1);
    EXPECT_EQ(t.count({"\"ev\":\"answer\"", "\"round\":\"count\"", "\"right\":true"}), 1u);
    // The rest of the round, then its record, apart from Find it's.
    for (int q = 2; q <= 3; ++q) {
        // The first question was answered above, so two are left. The wait is needed because the
        // cheer has to finish before the next group takes taps.
        ASSERT_TRUE(t.runUntilPhase(Phase::Counting));
        t.countAll();
        t.answerRight();
    }
    ASSERT_TRUE(t.runUntilPhase(Phase::Idle));
    for (const auto& [name, size] : kGroups) EXPECT_EQ(t.object(kGroupsPath + "/" + name).transform().scale.x, 0.0f);
    const LessonProgress& p = t.settings.played().at("Shapes level");
    EXPECT_EQ(p.kinds.at("count").rounds, 1);
    // Three questions gave three items a box, so no item was asked twice: a repeat would have left
    // another item without one.
    EXPECT_EQ(p.kinds.at("count").boxes.size(), kGroups.size());
    for (const auto& [item, box] : p.kinds.at("count").boxes) EXPECT_EQ(box, 1) << item;
    EXPECT_EQ(p.rounds, 0);
}

TEST(CountIt, AWrongHowManyIsCountedAgainWithTheChild) {
    CountWorld t;
    t.startCount();
    const std::string asked = t.askedName();
    t.countAll();
    t.answerWrong();
    EXPECT_EQ(t.phase(), Phase::Wrong);
    ASSERT_TRUE(t.runUntilPhase(Phase::Counting));
    EXPECT_EQ(t.askedName(), asked) << "the same question";
    // A miss throws the whole count away: the number returns to 0 and the objects leave "Lit" and
    // take taps again, so the child starts from the first one.
    EXPECT_EQ(t.game().counted(), 0);
    for (int k = 1; k <= kGroups.at(asked); ++k) {
        EXPECT_EQ(t.stateOf(t.objectOf(k)), "New State");
        EXPECT_TRUE(t.component<Button>(t.objectOf(k)).acceptsTaps());
    }
    // Counted again and missed again: the right number glows; a third miss shows it.
    t.countAll();
    t.answerWrong();
    ASSERT_TRUE(t.runUntilPhase(Phase::Counting));
    // The glow is on the number to be tapped, not on the group, and it is already there while the
    // group is counted for the third time.
    EXPECT_EQ(t.stateOf(t.asked()), "Glow");
    t.countAll();
    t.answerWrong();
    ASSERT_TRUE(t.runUntilPhase(Phase::Shown));
    EXPECT_EQ(t.game().score(), 0);
    // The item's box is already on record while the answer is being shown, before the round ends.
    // It holds 0, where an item answered right at the first try holds 1.
    EXPECT_EQ(t.settings.played().at("Shapes level").kinds.at("count").boxes.at(asked), 0);
}

TEST(CountIt, AGroupNobodyCountsGlowsThenTheRoundEndsQuietly) {
    CountWorld t;
    t.startCount();
    // Seconds become frames at 64 a second, and the 2 extra frames get past the threshold itself:
    // a silence of 5 s would mean 322 frames.
    t.frames(static_cast<int>(FindIt::kSilenceSeconds * 64) + 2);
    EXPECT_EQ(t.stateOf(t.objectOf(1)), "Glow");
    EXPECT_EQ(t.count({"\"ev\":\"hint\"", "\"kind\":\"glow\""}), 1u);
    // Counted on from the glow, with still no tap: the quiet end and then the stars have to run
    // out before the game is idle.
    t.frames(static_cast<int>((FindIt::kQuietEndSeconds + FindIt::kQuietStarsSeconds) * 64) + 2);
    EXPECT_EQ(t.phase(), Phase::Idle);
    // The round that was given up leaves an entry for its kind, or at() would throw, but does not
    // add to the rounds played.
    EXPECT_EQ(t.settings.played().at("Shapes level").kinds.at("count").rounds, 0);
}

// Stop, Home and the back key while the group is counted or its total is said.
class CountItEnds : public ::testing::TestWithParam<std::pair<Phase, const char*>> {};

TEST_P(CountItEnds, AtOnceWithTheGroupGone) {
    CountWorld t;
    t.startCount();
    const auto [phase, how] = GetParam();
    const std::string asked = t.askedName();
    if (phase == Phase::Total) {
        t.countAll();
        ASSERT_TRUE(t.runUntilPhase(Phase::Total));
    } else if (kGroups.at(asked) > 1) {
        t.tap(t.objectOf(1));  // one counted of more
    }
    ASSERT_EQ(t.phase(), phase);
    if (std::string(how) == "stop") {
        t.tap("Level/Canvas/Stop");
        EXPECT_EQ(t.phase(), Phase::Idle);
        EXPECT_EQ(t.object(kGroupsPath + "/" + asked).transform().scale.x, 0.0f);
        for (const AudioSource* s : t.game().sounds()) EXPECT_FALSE(s->isPlaying()) << s->object().path();
        // Scale 0 only hides the objects; that their buttons refuse taps is a separate condition,
        // so it is checked for each of them.
        for (const auto& o : t.object(kGroupsPath + "/" + asked).children())
            EXPECT_FALSE(o->get<Button>()->acceptsTaps()) << o->path();
        // Two more frames show that no later step of the stopped round starts a sound again.
        t.frames(2);
        EXPECT_FALSE(t.game().soundPlaying());
    } else {
        if (std::string(how) == "home")
            t.tap("Level/Canvas/Back");
        else
            t.back();
        // The menu replaces the lesson in a later frame than the one that asks for it, hence the
        // wait before the scene's name is read.
        t.frames(2);
        EXPECT_EQ(t.world.sceneName(), "Main Menu");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, CountItEnds,
                         ::testing::Values(std::pair{Phase::Counting, "stop"}, std::pair{Phase::Total, "stop"},
                                           std::pair{Phase::Counting, "home"}, std::pair{Phase::Total, "back"}));

TEST(CountIt, AGroupLargerThanItsVoicesIsAFault) {
    const std::string scene = countFixture([](test::JsonDoc& j) {
        JsonNode& voices = test::objectAt(j, "Level/Canvas/Game/Voices")["children"];
        // Dropping the last voice leaves two, one fewer than the three objects of Square.
        voices.Erase(voices.End() - 1);
    });
    test::LessonWorld t;
    t.addScene("Shapes level", scene);
    // The scene itself still loads: the mismatch is found only when the world is built from it.
    // That is why the test builds by hand, with its own Diagnostics to collect the faults.
    auto load = t.scenes.loadNow("Shapes level");
    ASSERT_TRUE(load.blueprint) << testing::PrintToString(load.errors);
    Diagnostics faults("shapes.json");
    t.world.build(*load.blueprint, faults);
    // The whole list is compared, so the groups that two voices can still count must add no line
    // of their own.
    EXPECT_EQ(faults.lines(), std::vector<std::string>{"shapes.json: " + kGroupsPath +
                                                       "/Square: the group holds 3 objects, more than the counting "
                                                       "voices (2)"});
}

}  // namespace
}  // namespace ll

// The parents' side of the record: the adult's question behind the gate, the children, and the
// daily time for a break.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "settings/AdultQuestion.h"
#include "settings/Family.h"
#include "settings/Settings.h"

namespace ll {
namespace {

// A numeral that is sure to be wrong yet still one of the nine: 1 gives 2, 8 gives 9, and 9 wraps
// round to 1.
int wrongFor(const AdultQuestion& q) { return q.asked() % 9 + 1; }

// The seed is fixed, so the twenty rounds are the same on each run and the counts at the end
// cannot fail by chance.
TEST(AdultQuestion, AsksForANumberInWordsOverTheNumeralsInANewOrderEachTime) {
    AdultQuestion q(7);
    std::set<std::vector<int>> orders;
    std::set<int> asked;
    // 0 is never asked, so the first round passes the comparison with the number before it.
    int before = 0;
    for (int i = 0; i < 20; ++i) {
        q.ask();
        ASSERT_GE(q.asked(), 1);
        ASSERT_LE(q.asked(), 9);
        EXPECT_NE(q.asked(), before) << "never the same number twice in a row";
        before = q.asked();
        std::vector<int> order(q.order().begin(), q.order().end());
        // Sorting a copy shows that each numeral is there exactly once, while the unsorted order
        // is kept for counting the different ones.
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        orders.insert(order);
        asked.insert(q.asked());
    }
    // One repeated order in twenty is allowed, and six of the nine numbers are enough: the draw
    // has to vary, not to be evenly spread.
    EXPECT_GE(orders.size(), 19u);
    EXPECT_GE(asked.size(), 6u);
    AdultQuestion same(7);
    same.ask();
    AdultQuestion again(7);
    again.ask();
    EXPECT_EQ(same.prompt(), again.prompt()) << "seeded: the same on every platform";
    EXPECT_EQ(same.order(), again.order());
    const std::string words[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    // The table has the word for n at index n, so the number asked for can be used as the index
    // directly.
    EXPECT_EQ(same.prompt(), "Tap " + words[same.asked()]);
}

// Answers one after the other at the given times: what each gets.
struct AnswerCase {
    const char* name;
    std::vector<std::pair<bool, double>> answers;  // right?, at seconds
    std::vector<AdultQuestion::Answer> expected;
};
// GoogleTest finds this by the argument's type and prints the case's name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AdultAnswers : public ::testing::TestWithParam<AnswerCase> {};

// One question object takes all the answers of a case, so wrong tries and the lock carry over from
// one answer to the next.
TEST_P(AdultAnswers, ThreeWrongAnswersLockTheGateForAMinute) {
    AdultQuestion q(3);
    q.ask();
    std::vector<AdultQuestion::Answer> got;
    // The number asked for is read anew for each answer, so right and wrong keep their meaning
    // even if an answer leads to a new question.
    for (const auto& [right, at] : GetParam().answers) got.push_back(q.answer(right ? q.asked() : wrongFor(q), at));
    EXPECT_EQ(got, GetParam().expected);
}

using A = AdultQuestion::Answer;
// The third wrong answer itself already returns Locked. Given at 2 s, it locks until 62 s: a right
// answer at 61.9 is refused, and one at 62 is judged again. The count then starts from nothing, as
// it does after a right answer. The names become parts of test names, so they must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, AdultAnswers,
    ::testing::Values(
        AnswerCase{"Right", {{true, 0}}, {A::Right}},
        AnswerCase{"TwoWrongThenRight", {{false, 0}, {false, 1}, {true, 2}}, {A::Wrong, A::Wrong, A::Right}},
        AnswerCase{"ThreeWrongLock", {{false, 0}, {false, 1}, {false, 2}}, {A::Wrong, A::Wrong, A::Locked}},
        AnswerCase{"LockedRefusesEvenTheRightAnswer",
                   {{false, 0}, {false, 1}, {false, 2}, {true, 3}, {true, 61.9}},
                   {A::Wrong, A::Wrong, A::Locked, A::Locked, A::Locked}},
        AnswerCase{"AfterTheMinuteThreeTriesAgain",
                   {{false, 0}, {false, 1}, {false, 2}, {false, 62}, {false, 63}, {true, 64}},
                   {A::Wrong, A::Wrong, A::Locked, A::Wrong, A::Wrong, A::Right}},
        AnswerCase{"ARightAnswerStartsTheTriesAgain",
                   {{false, 0}, {false, 1}, {true, 2}, {false, 3}, {false, 4}, {true, 5}},
                   {A::Wrong, A::Wrong, A::Right, A::Wrong, A::Wrong, A::Right}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdultQuestion, ALockKeptOverAReloadHolds) {
    AdultQuestion before(1);
    before.ask();
    // The third wrong answer at 100 s sets the lock to end at 160 s.
    for (int i = 0; i < 3; ++i) before.answer(wrongFor(before), 100.0);
    AdultQuestion after(2);  // the page again, seeded anew
    // Set before the first question, so asking must not clear it. At 120 s even the right answer
    // is refused; at exactly 160 s the lock is over.
    after.lockUntil(before.lockedUntil());
    after.ask();
    EXPECT_EQ(after.answer(after.asked(), 120.0), A::Locked);
    EXPECT_EQ(after.answer(after.asked(), 160.0), A::Right);
}

TEST(AdultQuestion, AnAnswerBeforeAnyQuestionIsWrong) {
    AdultQuestion q(1);
    // 0 is not among the numerals, and it must not pass as a match while no number has been asked
    // for.
    EXPECT_EQ(q.answer(0, 0.0), A::Wrong);
}

// --- The children ------------------------------------------------------------------------------

Settings threeChildren() {
    // New settings already hold one child, which is renamed here rather than added. The differing
    // rounds, 1 to 3, let a test tell whose record it is looking at.
    Settings s;
    renameChild(s, 0, "Ada");
    addChild(s, "Bo");
    addChild(s, "Cy");
    s.children[0].played["ABC Level"].rounds = 1;
    s.children[1].played["ABC Level"].rounds = 2;
    s.children[2].played["ABC Level"].rounds = 3;
    return s;
}

TEST(Family, UpToFourChildrenEachWithAPictureOfTheirOwn) {
    Settings s = threeChildren();
    EXPECT_TRUE(addChild(s, "Di"));
    EXPECT_FALSE(addChild(s, "Ed")) << "four at most";
    std::set<std::string> animals;
    for (const ChildRecord& c : s.children) animals.insert(c.animal);
    // Nobody chose a picture here, so four different ones mean that adding a child picks one that
    // is still free.
    EXPECT_EQ(animals.size(), 4u);
    EXPECT_TRUE(setAnimal(s, 3, "lion"));
    // An unknown animal and an index past the last child are both refused, and the picture set
    // before stays as it was.
    EXPECT_FALSE(setAnimal(s, 3, "unicorn"));
    EXPECT_FALSE(setAnimal(s, 4, "lion"));
    EXPECT_EQ(s.children[3].animal, "lion");
    // A name that is too long is shortened, not refused. The limit counts bytes, not letters.
    EXPECT_TRUE(renameChild(s, 3, std::string(100, 'x')));
    EXPECT_EQ(s.children[3].name.size(), ChildRecord::kMaxNameBytes);
    // Writing and reading must give back equal settings, the shortened name included.
    EXPECT_EQ(parseSettings(writeSettings(s)), s);
}

TEST(Family, ChoosingAChildGivesTheGamesTheirRecordAlone) {
    Settings s = threeChildren();
    EXPECT_EQ(s.played().at("ABC Level").rounds, 1);
    EXPECT_TRUE(chooseChild(s, 2));
    EXPECT_EQ(s.played().at("ABC Level").rounds, 3);
    // Written through played(), which stands for the record of the child chosen at that moment.
    // The two counts at the end show that it reached nobody else.
    s.played()["Shapes level"].boxes["Circle"] = 2;
    // With three children, index 3 does not exist, and a refused choice leaves the current child
    // alone.
    EXPECT_FALSE(chooseChild(s, 3));
    EXPECT_EQ(s.current, 2u);
    EXPECT_EQ(s.children[0].played.count("Shapes level"), 0u);
    EXPECT_EQ(s.children[1].played.count("Shapes level"), 0u);
}

// Removing a child: the one playing stays the same child where it can.
struct RemoveCase {
    const char* name;
    std::size_t playing, removed;
    bool done;
    std::string playingAfter;
    std::vector<std::string> left;
};
void PrintTo(const RemoveCase& c, std::ostream* os) { *os << c.name; }
class RemoveChild : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveChild, KeepsTheChildPlaying) {
    const RemoveCase& c = GetParam();
    Settings s = threeChildren();
    // Who is playing is kept as an index, so removing an earlier child has to move it: with "Cy"
    // at 2 and "Ada" removed, it must become 1 to stay with "Cy". When the player is removed,
    // "Ada" plays on. An index past the end changes nothing.
    s.current = c.playing;
    EXPECT_EQ(removeChild(s, c.removed), c.done);
    std::vector<std::string> left;
    for (const ChildRecord& child : s.children) left.push_back(child.name);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(s.child().name, c.playingAfter);
}

INSTANTIATE_TEST_SUITE_P(Children, RemoveChild,
                         ::testing::Values(RemoveCase{"ABeforeThePlayer", 2, 0, true, "Cy", {"Bo", "Cy"}},
                                           RemoveCase{"AfterThePlayer", 0, 1, true, "Ada", {"Ada", "Cy"}},
                                           RemoveCase{"ThePlayer", 1, 1, true, "Ada", {"Ada", "Cy"}},
                                           RemoveCase{"NoSuchChild", 1, 3, false, "Bo", {"Ada", "Bo", "Cy"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Family, TheLastChildStaysAndAResetKeepsTheNameAndPicture) {
    Settings s;
    // New settings have a single child, and removing that one is refused, so there is a current
    // child at all times.
    EXPECT_FALSE(removeChild(s, 0)) << "there is always a child";
    s = threeChildren();
    s.children[1].day = "2026-12-31";
    s.children[1].seconds = 300;
    const std::string animal = s.children[1].animal;
    // A reset empties the games and the time of day played, but the child is still the same one to
    // look at. An index past the end is refused.
    EXPECT_TRUE(resetChild(s, 1));
    EXPECT_EQ(s.children[1].name, "Bo");
    EXPECT_EQ(s.children[1].animal, animal);
    EXPECT_TRUE(s.children[1].played.empty());
    EXPECT_EQ(s.children[1].seconds, 0.0);
    EXPECT_EQ(s.children[0].played.at("ABC Level").rounds, 1) << "the others keep theirs";
    EXPECT_FALSE(resetChild(s, 3));
}

// --- Time for a break --------------------------------------------------------------------------

TEST(PlayTime, SoftensThreeMinutesBeforeAndRestsAtTheTime) {
    Settings s;
    s.breakMinutes = 10;
    const char* day = "2026-12-31";
    EXPECT_EQ(playTime(s, day), PlayTime::Free);
    // The limit is 600 s, so softening begins at 420 s. At 360 s play is still free.
    addPlayTime(s, day, 6 * 60.0);
    EXPECT_EQ(playTime(s, day), PlayTime::Free);
    // 420.5 s in all, just past the start of the last three minutes.
    addPlayTime(s, day, 60.0 + 0.5);
    EXPECT_EQ(playTime(s, day), PlayTime::Soften);
    // 599.5 s: half a second short of the limit still only softens.
    addPlayTime(s, day, 3 * 60.0 - 1.0);
    EXPECT_EQ(playTime(s, day), PlayTime::Soften);
    // Exactly 600 s, which already counts as reached.
    addPlayTime(s, day, 0.5);
    EXPECT_EQ(playTime(s, day), PlayTime::Rest);
    // The 600 s played are still on record; with a limit of 0 they are simply not held against the
    // child.
    s.breakMinutes = 0;
    EXPECT_EQ(playTime(s, day), PlayTime::Free) << "off: no limit";
}

TEST(PlayTime, CountsAcrossAReloadAndStartsAgainTheNextDay) {
    Settings s;
    s.breakMinutes = 20;
    // 1140 s of a 1200 s limit, inside the last three minutes, which begin at 1020 s.
    addPlayTime(s, "2026-12-31", 19 * 60.0);
    // The page reloaded: the record as stored, read again.
    Settings reloaded = parseSettings(writeSettings(s));
    EXPECT_EQ(playedOn(reloaded, "2026-12-31"), 19 * 60.0);
    EXPECT_EQ(playTime(reloaded, "2026-12-31"), PlayTime::Soften);
    addPlayTime(reloaded, "2026-12-31", 60.0);
    EXPECT_EQ(playTime(parseSettings(writeSettings(reloaded)), "2026-12-31"), PlayTime::Rest)
        << "a reload does not get round it";
    // Past midnight (the local date the platform gives): a new day.
    EXPECT_EQ(playTime(reloaded, "2027-01-01"), PlayTime::Free);
    // The new date replaces the old total of 1200 s instead of adding to it, so only these 30 s
    // remain.
    addPlayTime(reloaded, "2027-01-01", 30.0);
    EXPECT_EQ(reloaded.child().day, "2027-01-01");
    EXPECT_EQ(reloaded.child().seconds, 30.0);
}

TEST(PlayTime, EachChildHasTheirOwnTimeAndAParentCanLetThemPlayOn) {
    Settings s = threeChildren();
    s.breakMinutes = 10;
    addPlayTime(s, "2026-12-31", 600.0);
    EXPECT_EQ(playTime(s, "2026-12-31"), PlayTime::Rest);
    // The limit is shared by the family, but the seconds belong to the child, so the second one
    // starts with nothing played.
    chooseChild(s, 1);
    EXPECT_EQ(playTime(s, "2026-12-31"), PlayTime::Free);
    chooseChild(s, 0);
    addPlayTime(s, "2026-12-31", 9000.0);  // left resting for a long while: no more than the limit is owed
    playOn(s, "2026-12-31", 5.0);
    // The total counts as no more than the limit of 600 s before the five minutes are taken off,
    // which leaves 300. Without that cap 9300 s would remain and the child would still be resting.
    EXPECT_EQ(playedOn(s, "2026-12-31"), 300.0);
    EXPECT_EQ(playTime(s, "2026-12-31"), PlayTime::Free);
}

}  // namespace
}  // namespace ll

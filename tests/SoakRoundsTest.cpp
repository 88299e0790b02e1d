// The soak's watch over the game's rounds (app/cli/SoakRounds.h) on the game's fixture: a round
// nobody plays ends within its bound, and a question asked a fifth time or an answer that counts a
// faded item is reported, and so is a count past its group (Count it). Then the soak on the
// bundled content plays rounds of every style and of every kind.

#include <gtest/gtest.h>

#include <string>

#include "SoakRounds.h"
#include "support/CliRun.h"
#include "support/CountFixture.h"
#include "support/GameWorld.h"

namespace ll {
namespace {

using test::GameWorld;

// A watch over the world's game, fed the world's trace lines as the soak feeds them.
struct Watched {
    GameWorld t;
    soak::RoundWatch watch{t.world};
    std::size_t fed = 0;

    explicit Watched(const std::string& scene = test::readFixture(test::kGameFixture)) : t(scene) {
        watch.rescan(&t.game(), LessonView::findBelow(t.object("Level")));
    }
    // Hands the watch the trace it has not seen, and returns what it found.
    std::optional<std::string> feed() {
        for (; fed < t.trace.size(); ++fed) watch.traceLine(t.trace[fed]);
        return watch.afterStep();
    }
    std::optional<std::string> step() {
        t.world.step();
        return feed();
    }
    std::optional<std::string> line(const std::string& text) {
        watch.traceLine(text);
        return watch.afterStep();
    }
};

TEST(SoakRounds, ARoundNobodyPlaysEndsWithinItsBound) {
    Watched w;
    w.t.startRound();
    ASSERT_TRUE(w.t.game().inRound());
    const double start = w.t.world.time();
    while (w.t.game().inRound() && w.t.world.time() - start < 2 * w.watch.bound()) {
        const std::optional<std::string> fault = w.step();
        ASSERT_FALSE(fault) << *fault;
    }
    EXPECT_FALSE(w.t.game().inRound());
    EXPECT_LE(w.t.world.time() - start, w.watch.bound());
    EXPECT_EQ(w.watch.mostHearings(), 2);  // asked, and again after the first silence
}

TEST(SoakRounds, AFifthHearingAndAFadedItemCountedAreReported) {
    Watched w;
    w.t.startRound();
    ASSERT_TRUE(w.t.runUntilPhase(FindIt::Phase::Waiting));
    ASSERT_FALSE(w.feed());
    const std::string prompt = w.t.asked() + "/Prompt";
    // Heard once so far; three more are within the rule, the fifth is not.
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(w.line(R"({"t":1.000,"frame":64,"ev":"audio","obj":")" + prompt +
                            R"(","clip":"p","playing":true,"why":"enabled"})"));
    const std::optional<std::string> fifth = w.line(R"({"t":1.000,"frame":64,"ev":"audio","obj":")" + prompt +
                                                    R"(","clip":"p","playing":true,"why":"enabled"})");
    ASSERT_TRUE(fifth);
    EXPECT_NE(fifth->find("G6"), std::string::npos) << *fifth;

    const std::string faded = w.t.offered(false).front();
    const std::optional<std::string> counted =
        w.line(R"({"t":1.000,"frame":64,"ev":"answer","item":")" + faded + R"(","right":false})");
    ASSERT_TRUE(counted);
    EXPECT_NE(counted->find("G7"), std::string::npos) << *counted;
    // An answer of an offered item is no fault.
    EXPECT_FALSE(w.line(R"({"t":1.000,"frame":64,"ev":"answer","item":")" + w.t.asked() + R"(","right":true})"));
}

TEST(SoakRounds, ACountPastItsGroupIsReported) {
    Watched w(test::countFixture());
    w.t.tap("Level/Canvas/Play/Count");
    ASSERT_EQ(w.t.phase(), FindIt::Phase::Counting);
    ASSERT_FALSE(w.feed());
    const int size = w.t.game().groupSize();
    const std::string object = w.t.asked() + " 1";  // (the path is only named in the report)
    const auto count = [&](int n) {
        return w.line(R"({"t":1.000,"frame":64,"ev":"count","item":")" + object + R"(","n":)" + std::to_string(n) +
                      "}");
    };
    EXPECT_FALSE(count(size));
    const std::optional<std::string> past = count(size + 1);
    ASSERT_TRUE(past);
    EXPECT_NE(past->find("G8"), std::string::npos) << *past;
}

TEST(SoakRounds, TheSoakPlaysRoundsWithoutTapsAndWithTapsOnFadedItemsOnly) {
    const CliRun run = cli({"soak", "--seed", "1", "--runs", "3", "--events", "3000"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto number = [&](const std::string& before) {
        const std::size_t at = run.out.find(before);
        if (at == std::string::npos) return -1L;
        const std::size_t end = run.out.rfind(' ', at - 1);
        return std::stol(run.out.substr(end + 1, at - end - 1));
    };
    EXPECT_GT(number(" left without a tap"), 0) << run.out;
    EXPECT_GT(number(" with taps on faded items only"), 0) << run.out;
    EXPECT_GT(number(" ended quietly"), 0) << run.out;
    // Both new kinds of round among them: "(N Count it, M Match it)".
    const std::size_t kinds = run.out.find(" Count it, ");
    ASSERT_NE(kinds, std::string::npos) << run.out;
    EXPECT_GT(std::stol(run.out.substr(run.out.rfind('(', kinds) + 1)), 0) << run.out;
    EXPECT_GT(std::stol(run.out.substr(kinds + 11)), 0) << run.out;
}

}  // namespace
}  // namespace ll

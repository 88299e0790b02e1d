// The soak command: a seed gives the same run, a stuck flow in faulty content is found, and the
// script it writes replays the run with `simulate`, from the settings record the run started from.
// Its checks themselves on scripted runs: Stop and the next round in one frame; the saved record.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Cli.h"
#include "Script.h"
#include "SoakChecks.h"
#include "SoakRecord.h"
#include "content/ComponentRegistry.h"
#include "content/ContentScenes.h"
#include "content/LessonTable.h"
#include "content/TextFile.h"
#include "registry/StandardRegistry.h"
#include "render/HitTest.h"
#include "settings/Settings.h"
#include "support/CliRun.h"
#include "support/JsonEdit.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

// The summary without its wall time, which is the one figure that differs between runs.
std::string withoutWallTime(std::string text) {
    const auto at = text.find("wall time ");
    if (at != std::string::npos) text.erase(at, text.find(" s", at) + 2 - at);
    return text;
}

// The word after `option` in a command line printed in `text`.
std::string optionValue(const std::string& text, const std::string& option) {
    const auto at = text.find(option + " ");
    if (at == std::string::npos) return {};
    const auto from = at + option.size() + 1;
    return text.substr(from, text.find_first_of(" \n", from) - from);
}

// A content folder of the lesson fixtures, whose "123 level" has a number without example models:
// its second close-up never ends (its voice is never switched off, so it never starts again).
class FixtureContent {
public:
    FixtureContent() {
        dir_ = fs::temp_directory_path() / ("llsoak-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "scenes");
        for (const char* name : {"menu", "abc", "numbers", "shapes", "colors"})
            fs::copy_file(fs::path(LL_FIXTURES) / "lessons" / (std::string(name) + ".json"),
                          dir_ / "scenes" / (std::string(name) + ".json"));
    }
    ~FixtureContent() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string dir() const { return dir_.string(); }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

private:
    fs::path dir_;
};

// A script played on a content folder under the soak's checks, frame by frame as the soak plays it,
// from a settings record as the soak's later worlds start; `beforeFrame` may change the world before
// the frame of a given time runs.
struct CheckedReplay {
    CheckedReplay(const std::string& content, double loadDelay, const Settings& start = {})
        : scenes(content, registry),
          known{scenes.sceneNames(), readLessonTable(content, tableFaults)},
          record(start),
          world(scenes, WorldOptions{1.0 / 60.0, loadDelay}),
          checker(world, loadDelay, known) {
        installHitTest(world);
        world.attach(record);
        world.trace().setSink([this](std::string_view line) { checker.traceLine(line); });
        world.onError = [this](const std::string& e) { fault = fault.value_or("the app reported " + e); };
        world.onInputError = [this](const InputEvent&, const std::string& e) { fault = fault.value_or(e); };
    }

    // The first broken invariant of the frames up to `until`, if any.
    std::optional<std::string> play(const std::string& text, double until,
                                    const std::function<void(double)>& beforeFrame = {}) {
        const Script script = parseScript(text, "script");
        EXPECT_TRUE(script.errors.empty());
        world.loadSceneNow("Main Menu");
        // The soak's double taps, told to the checker as the soak tells it: a tap at a point alone in
        // its frame, then one at the same point 2 to 18 frames later, nothing between.
        const std::vector<ScriptEvent>& events = script.events;
        std::vector<int> doubleTap(events.size(), 0);  // 1 the first tap, 2 the second
        for (std::size_t i = 0; i + 1 < events.size(); ++i) {
            const InputEvent &a = events[i].input, &b = events[i + 1].input;
            const double apart = (events[i + 1].time - events[i].time) * 60.0;
            const bool alone = (i == 0 || events[i - 1].time != events[i].time) &&
                               (i + 2 == events.size() || events[i + 2].time != events[i + 1].time);
            if (a.kind == InputEvent::Kind::TapAt && b.kind == a.kind && a.x == b.x && a.y == b.y && alone &&
                apart > 1.5 && apart < 18.5 && !doubleTap[i])
                doubleTap[i] = 1, doubleTap[i + 1] = 2;
        }
        std::size_t next = 0;
        while (!fault && frameTimeReaches(until, world.nextFrameTime())) {
            if (beforeFrame) beforeFrame(world.nextFrameTime());
            for (; next < events.size() && frameTimeReaches(world.nextFrameTime(), events[next].time); ++next) {
                if (doubleTap[next] == 1) checker.doubleTapFirstQueued();
                if (doubleTap[next] == 2) checker.doubleTapSecondQueued();
                checker.inputQueued();
                world.queueInput(events[next].input);
            }
            world.step();
            if (!fault) fault = checker.afterStep();
        }
        return fault;
    }

    const ComponentRegistry registry = makeStandardRegistry();
    ContentScenes scenes;
    Diagnostics tableFaults;
    soak::SoakContent known;
    Settings record;
    World world;
    soak::SoakChecker checker;
    std::optional<std::string> fault;
};

// Seed 1027 of the soak once stopped at the end of this world (and 45 other seeds of 200 like it):
// Stop ends a round and a tap on the game button in the same frame begins the next, which is right.
// A Stop that leaves its round running is still a fault.
TEST(Soak, StopEndsItsRoundEvenWhenTheNextBeginsInTheSameFrame) {
    const std::string seed1027 = "at 0.0083 tap Menu/Canvas/Colors\n"
                                 "at 0.0250 tap-at 1252 292\n"
                                 "at 6.5750 tap Lesson/Level/Canvas/Play/Find\n"
                                 "at 8.2583 tap Lesson/Level/Canvas/Models/Purple\n"
                                 "at 9.0583 tap Lesson/Level/Canvas/Models/Blue\n"
                                 "at 9.7250 tap Lesson/Level/Canvas/Stop\n"
                                 "at 9.7250 tap Lesson/Level/Canvas/Play/Find\n";
    {
        CheckedReplay run(LL_CONTENT, 0.25);
        EXPECT_EQ(run.play(seed1027, 11.0), std::nullopt);
        EXPECT_EQ(run.checker.stats().rounds, 2u) << "the round begun in Stop's frame is counted";
        EXPECT_EQ(run.checker.stats().roundsFinished, 0u);
    }
    for (const bool withGameButton : {true, false}) {
        SCOPED_TRACE(withGameButton ? "Stop and the game button" : "Stop alone");
        CheckedReplay run(LL_CONTENT, 0.25);
        std::string script = seed1027;
        if (!withGameButton) script.erase(script.rfind("at 9.7250"));
        // Stop takes the tap and does nothing: the round goes on.
        const auto unbindStop = [&](double frameTime) {
            if (std::abs(frameTime - 9.7250) < 1.0 / 60.0)
                if (Object* stop = run.world.findObject("Lesson/Level/Canvas/Stop")) stop->get<Button>()->bind({});
        };
        const std::optional<std::string> fault = run.play(script, 11.0, unbindStop);
        ASSERT_TRUE(fault);
        EXPECT_NE(fault->find("G4: Stop was tapped in a round and that round goes on"), std::string::npos) << *fault;
    }
}

// What the app saves when it ends must read back as it was held; the next start reads it.
TEST(Soak, TheSavedSettingsRecordReadsBackWhole) {
    Settings played;
    played.played()["Colors level"] = {3, {{"Lesson/Level/Canvas/Models/Blue", 2}, {"Red", 0}}};
    played.played()["ABC Level"].rounds = 1;
    Settings outOfRange = played;
    outOfRange.played()["Colors level"].boxes["Red"] = Settings::kMaxBox + 1;
    Settings unnamed = played;
    unnamed.played()[""] = {};
    const struct {
        const char* what;
        Settings held;
        const char* fault;  // a part of the report, or null for none
    } cases[] = {
        {"the defaults", Settings{}, nullptr},
        {"a child's progress", played, nullptr},
        {"a box the reader clamps", outOfRange, "reads back changed (played/Colors level/boxes/Red differs)"},
        {"a lesson the reader drops", unnamed, "does not read back whole: children/0/played: a lesson without a name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings next;
        next.music = false;
        const std::optional<std::string> fault = soak::savedRecordFault(c.held, next);
        if (!c.fault) {
            EXPECT_EQ(fault, std::nullopt);
            EXPECT_EQ(next, c.held);
        } else {
            ASSERT_TRUE(fault);
            EXPECT_EQ(fault->rfind("W4: ", 0), 0u) << *fault;
            EXPECT_NE(fault->find(c.fault), std::string::npos) << *fault;
            EXPECT_FALSE(next.music) << "nothing is read back from a faulty record";
        }
    }
}

TEST(Soak, TheSameSeedGivesTheSameRun) {
    const std::vector<std::string> args = {"soak", "--content", LL_CONTENT, "--seed", "3", "--events", "300"};
    const CliRun a = cli(args);
    const CliRun b = cli(args);
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(withoutWallTime(a.out), withoutWallTime(b.out));
    EXPECT_NE(a.out.find("300 events"), std::string::npos) << a.out;
    const CliRun other = cli({"soak", "--content", LL_CONTENT, "--seed", "4", "--events", "300"});
    EXPECT_NE(withoutWallTime(a.out), withoutWallTime(other.out));
}

TEST(Soak, FindsAStuckCloseUpAndWritesAScriptThatReplaysIt) {
    const FixtureContent content;
    const std::string script = content.file("failing.txt");
    const CliRun soak =
        cli({"soak", "--content", content.dir(), "--seed", "6", "--runs", "10", "--events", "3000", "--out", script});
    ASSERT_EQ(soak.code, 1) << soak.out;
    // Seed 6 stops in frame 27056, at 450.9333... s: rounded to 450.933, --until would end the replay a
    // frame early.
    EXPECT_NE(soak.err.find("Level/Models/Zero"), std::string::npos) << soak.err;
    EXPECT_TRUE(soak.err.find("S1:") != std::string::npos || soak.err.find("S2:") != std::string::npos) << soak.err;

    const std::string delay = optionValue(soak.err, "--load-delay");
    const std::string until = optionValue(soak.err, "--until");
    ASSERT_FALSE(delay.empty() || until.empty()) << soak.err;
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), soak.out);  // the script is printed and written

    const CliRun replay =
        cli({"simulate", "--content", content.dir(), "--load-delay", delay, "--until", until, "--script", script});
    ASSERT_EQ(replay.code, 0) << replay.err;
    // The replay runs up to the failing frame, that frame included.
    const CliRun pretty = cli({"simulate", "--content", content.dir(), "--load-delay", delay, "--until", until,
                               "--script", script, "--pretty"});
    const std::string frame = optionValue(soak.err, "invariant broken in frame");
    ASSERT_FALSE(frame.empty()) << soak.err;
    EXPECT_NE(pretty.out.find(" f" + frame + "  end "), std::string::npos)
        << frame << "\n"
        << pretty.out.substr(pretty.out.size() - std::min<std::size_t>(pretty.out.size(), 200));
    // In the replay the number's last close-up never shows the zoom-out button.
    std::istringstream trace(replay.out);
    int lastZeroTap = -1, lineNo = 0, lastZoomOutOn = -1, zeroTaps = 0;
    for (std::string line; std::getline(trace, line); ++lineNo) {
        const test::JsonDoc j = test::parseJson(line);
        if (test::textOf(j["ev"]) == "tap" && test::textOf(j["obj"]) == "Level/Canvas/SelectZero" && j["ok"].IsTrue()) {
            lastZeroTap = lineNo;
            ++zeroTaps;
        }
        if (test::textOf(j["ev"]) == "button" && test::textOf(j["obj"]) == "Level/Canvas/ZoomOut" &&
            j["enabled"].IsTrue())
            lastZoomOutOn = lineNo;
    }
    EXPECT_GE(zeroTaps, 2);
    EXPECT_LT(lastZoomOutOn, lastZeroTap);
}

// The bundled content with the alphabet's Stop moved onto Play's spot, as the lessons once had it:
// a double tap on Play starts the sing-along and stops it again (or one on Stop stops it and starts
// it again, whichever the random taps come to first).
class StopOnPlayContent {
public:
    StopOnPlayContent() {
        fs::remove_all(dir_);
        fs::copy(LL_CONTENT, dir_, fs::copy_options::recursive);
        const fs::path abc = dir_ / "scenes" / "abc.json";
        std::ostringstream text;
        text << std::ifstream(abc).rdbuf();
        test::JsonDoc scene = test::parseJson(text.str());
        test::JsonNode& canvas = test::at(scene, "/objects/0/children/2/children/0/children");
        const test::JsonNode transform(test::named(canvas, "Play")["transform"], scene.GetAllocator());
        test::set(scene, test::named(canvas, "Stop"), "/transform", test::JsonNode(transform, scene.GetAllocator()));
        std::ofstream(abc) << test::writeJson(scene);
    }
    ~StopOnPlayContent() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string dir() const { return dir_.string(); }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

private:
    fs::path dir_ = fs::temp_directory_path() / ("llsoak-double-" + std::to_string(getpid()));
};

TEST(Soak, FindsAControlThatShowsWhereAFingerHasJustTappedAnother) {
    const StopOnPlayContent content;
    const CliRun soak = cli({"soak", "--content", content.dir(), "--seed", "1", "--runs", "10", "--events", "3000",
                             "--out", content.file("failing.txt")});
    ASSERT_EQ(soak.code, 1) << soak.out;
    const bool playThenStop = soak.err.find("D1: the second tap of a double tap on 'Lesson/Level/Canvas/Play' reached "
                                            "'Lesson/Level/Canvas/Stop'") != std::string::npos;
    const bool stopThenPlay = soak.err.find("D1: the second tap of a double tap on 'Lesson/Level/Canvas/Stop' reached "
                                            "'Lesson/Level/Canvas/Play'") != std::string::npos;
    EXPECT_TRUE(playThenStop || stopThenPlay) << soak.err;
}

// A world after the first starts from the record the one before saved (the game draws from it): the
// failure report writes that record beside the script, and its replay line breaks the same invariant
// in the same frame.
TEST(Soak, AFailureInALaterWorldReplaysFromTheRecordItStartedFrom) {
    const StopOnPlayContent content;
    const std::string script = content.file("failing.txt");
    CliRun soak{};
    for (int seed = 1; seed <= 40 && soak.err.find(" --settings ") == std::string::npos; ++seed)
        soak = cli(
            {"soak", "--content", content.dir(), "--seed", std::to_string(seed), "--events", "3000", "--out", script});
    ASSERT_EQ(soak.code, 1) << soak.out;
    const std::string recordFile = optionValue(soak.err, "--settings");
    ASSERT_EQ(recordFile, content.file("failing.settings.json")) << soak.err;
    std::string problem;
    const Settings record = parseSettings(readTextFile(recordFile).value_or(""), &problem);
    EXPECT_EQ(problem, "");
    EXPECT_FALSE(record.played().empty()) << "the child played before this world";

    const std::string failure =
        soak.err.substr(soak.err.find("\n  ") + 3, soak.err.find("\nThe input") - soak.err.find("\n  ") - 3);
    CheckedReplay replay(content.dir(), std::stod(optionValue(soak.err, "--load-delay")), record);
    EXPECT_EQ(replay.play(soak.out, std::stod(optionValue(soak.err, "--until"))), failure);
    EXPECT_EQ(std::to_string(replay.world.frame()), optionValue(soak.err, "invariant broken in frame"));
}

TEST(Soak, RefusesABadCommandLine) {
    EXPECT_EQ(cli({"soak", "--events", "many"}).code, 2);
    EXPECT_EQ(cli({"soak", "--runs", "0"}).code, 2);
    EXPECT_EQ(cli({"soak", "--seed"}).code, 2);
}

}  // namespace
}  // namespace ll

// The soak command: a seed gives the same run, a stuck flow in faulty content is found, and the
// script it writes replays the run with `simulate`.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Cli.h"
#include "support/CliRun.h"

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
        cli({"soak", "--content", content.dir(), "--seed", "1", "--runs", "10", "--events", "3000", "--out", script});
    ASSERT_EQ(soak.code, 1) << soak.out;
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
    // In the replay the number's last close-up never shows the zoom-out button.
    std::istringstream trace(replay.out);
    int lastZeroTap = -1, lineNo = 0, lastZoomOutOn = -1, zeroTaps = 0;
    for (std::string line; std::getline(trace, line); ++lineNo) {
        const auto j = nlohmann::json::parse(line);
        if (j["ev"] == "tap" && j["obj"] == "Level/Canvas/SelectZero" && j["ok"] == true) {
            lastZeroTap = lineNo;
            ++zeroTaps;
        }
        if (j["ev"] == "button" && j["obj"] == "Level/Canvas/ZoomOut" && j["enabled"] == true) lastZoomOutOn = lineNo;
    }
    EXPECT_GE(zeroTaps, 2);
    EXPECT_LT(lastZoomOutOn, lastZeroTap);
}

// The bundled content with the alphabet's Stop moved onto Play's spot, as the lessons once had it:
// a double tap on Play starts the sing-along and stops it again (or one on Stop stops it and starts
// it again, whichever the random taps come to first).
TEST(Soak, FindsAControlThatShowsWhereAFingerHasJustTappedAnother) {
    const fs::path dir = fs::temp_directory_path() / ("llsoak-double-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::copy(LL_CONTENT, dir, fs::copy_options::recursive);
    const fs::path abc = dir / "scenes" / "abc.json";
    nlohmann::json scene = nlohmann::json::parse(std::ifstream(abc));
    nlohmann::json* play = nullptr;
    nlohmann::json* stop = nullptr;
    for (nlohmann::json& o : scene["objects"][0]["children"][2]["children"][0]["children"]) {
        if (o["name"] == "Play") play = &o;
        if (o["name"] == "Stop") stop = &o;
    }
    ASSERT_TRUE(play && stop) << "the alphabet's canvas holds Play and Stop";
    (*stop)["transform"] = (*play)["transform"];
    std::ofstream(abc) << scene.dump(1);

    const CliRun soak = cli({"soak", "--content", dir.string(), "--seed", "1", "--runs", "10", "--events", "3000",
                             "--out", (dir / "failing.txt").string()});
    fs::remove_all(dir);
    ASSERT_EQ(soak.code, 1) << soak.out;
    const bool playThenStop = soak.err.find("D1: the second tap of a double tap on 'Lesson/Level/Canvas/Play' reached "
                                            "'Lesson/Level/Canvas/Stop'") != std::string::npos;
    const bool stopThenPlay = soak.err.find("D1: the second tap of a double tap on 'Lesson/Level/Canvas/Stop' reached "
                                            "'Lesson/Level/Canvas/Play'") != std::string::npos;
    EXPECT_TRUE(playThenStop || stopThenPlay) << soak.err;
}

TEST(Soak, RefusesABadCommandLine) {
    EXPECT_EQ(cli({"soak", "--events", "many"}).code, 2);
    EXPECT_EQ(cli({"soak", "--runs", "0"}).code, 2);
    EXPECT_EQ(cli({"soak", "--seed"}).code, 2);
}

}  // namespace
}  // namespace ll

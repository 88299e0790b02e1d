// The simulator's side of the game: the seed of the draw and the record of what the child has
// played (--seed, --settings, --save-settings).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Cli.h"
#include "content/SceneLoader.h"
#include "settings/Settings.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

const std::string kGame = std::string(LL_FIXTURES) + "/game";

// The exit code and both output streams of one run; `out` holds the trace when the run succeeds.
struct SimRun {
    int code;
    std::string out;
    std::string err;
};

// Runs the command line in this process on the game's fixture, always from the shapes lesson.
// `extra` goes after the fixed arguments, and the streams are captured as text so that two runs
// can be compared whole.
SimRun simulate(std::vector<std::string> extra) {
    std::vector<std::string> args{"simulate", "--content", kGame, "--start", "Shapes level"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    const int code = runCli(args, out, err);
    return {code, out.str(), err.str()};
}

// Keeps the order of the text; the result is empty when no line holds the fragment.
std::vector<std::string> linesWith(const std::string& text, const std::string& fragment) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(fragment) != std::string::npos) out.push_back(line);
    return out;
}

// A scratch folder for one test. The process id and the test's name are in its path, so tests
// running at the same time don't write over each other's records. It must be made inside a running
// test, since it asks gtest for the name.
class Files {
public:
    Files()
        : dir_(fs::temp_directory_path() / ("llgame-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::create_directories(dir_);
    }
    ~Files() {
        // With an error code, a failed removal doesn't throw out of the destructor, which would
        // end the whole test program.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a run opens it. An existing file of that name is replaced.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    std::string read(const std::string& name) const { return readTextFile(dir_ / name).value_or("(none)"); }

private:
    fs::path dir_;
};

// The game button at 0.5 s, then, at 2 s (the question has ended), a tap on `item`.
std::string roundScript(const Files& files, const std::string& item) {
    return files.write("round.txt", "at 0.5 tap Level/Canvas/Play/Find\nat 2 tap Level/Canvas/Models/" + item + "\n");
}

TEST(GameCli, TheSeedChoosesTheDrawAndTheSameSeedGivesTheSameTrace) {
    Files files;
    const std::string script = files.write("s.txt", "at 0.5 tap Level/Canvas/Play/Find\n");
    std::set<std::string> firstAsks;
    for (const char* seed : {"1", "2", "3", "4", "5"}) {
        const SimRun a = simulate({"--script", script, "--until", "2", "--seed", seed});
        const SimRun b = simulate({"--script", script, "--until", "2", "--seed", seed});
        ASSERT_EQ(a.code, 0) << a.err;
        EXPECT_EQ(a.out, b.out);
        const auto asks = linesWith(a.out, "\"ev\":\"ask\"");
        // The script only starts the round and taps nothing after it, so two seconds hold a single
        // question.
        ASSERT_EQ(asks.size(), 1u);
        firstAsks.insert(asks.front());
    }
    // Two seeds may well ask the same item first; the five together must give at least two
    // different questions.
    EXPECT_GT(firstAsks.size(), 1u);
    // Without --seed the draw is seed 1's.
    EXPECT_EQ(simulate({"--script", script, "--until", "2"}).out,
              simulate({"--script", script, "--until", "2", "--seed", "1"}).out);
    // Wrong usage exits with 2: a seed that is no number, and saving with no record file named.
    EXPECT_EQ(simulate({"--seed", "x"}).code, 2);
    EXPECT_EQ(simulate({"--save-settings"}).code, 2);
}

TEST(GameCli, TheRecordSteersTheDrawAndIsWrittenBackOnlyWhenAsked) {
    Files files;
    // Every shape known but the heart: the heart is asked first whatever the seed.
    Settings known;
    known.played()["Shapes level"].boxes = {{"Circle", 3}, {"Square", 3}, {"Triangle", 3},
                                            {"Star", 3},   {"Heart", 0},  {"Oval", 3}};
    const std::string record = writeSettings(known);
    const std::string path = files.write("settings.json", record);
    const SimRun kept =
        simulate({"--script", roundScript(files, "Heart"), "--until", "3", "--settings", path, "--seed", "9"});
    ASSERT_EQ(kept.code, 0) << kept.err;
    EXPECT_EQ(linesWith(kept.out, "\"ev\":\"ask\"").front().find("\"item\":\"Level/Canvas/Models/Heart\"") !=
                  std::string::npos,
              true);
    EXPECT_EQ(files.read("settings.json"), record);  // not written back

    const SimRun saved =
        simulate({"--script", roundScript(files, "Heart"), "--until", "3", "--settings", path, "--save-settings"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    // The whole record is compared, so anything else the run changed would fail too, such as a
    // counted round: this one is still unfinished at 3 s.
    Settings after = known;
    after.played()["Shapes level"].boxes["Heart"] = 1;         // found at the first tap
    // With the heart asked, the other five share box 3, so Oval comes from the draw of the default
    // seed; a change to the draw can change this name.
    after.played()["Shapes level"].asked = {"Heart", "Oval"};  // and the next question
    EXPECT_EQ(parseSettings(files.read("settings.json")), after);
}

TEST(GameCli, AMissingOrCorruptRecordStartsAfresh) {
    Files files;
    // A record cut off midway, text that is no JSON, and an empty file.
    for (const char* text : {"{\"version\": 1, \"played\": {\"Shapes level\": ", "not a record", ""}) {
        const std::string path = files.write("settings.json", text);
        const SimRun run =
            simulate({"--script", roundScript(files, "Heart"), "--until", "3", "--settings", path, "--save-settings"});
        ASSERT_EQ(run.code, 0) << run.err;
        std::string problem;
        const Settings s = parseSettings(files.read("settings.json"), &problem);
        // The file written back must be read without complaint, so the bad text has been replaced.
        EXPECT_EQ(problem, "");
        // A fresh record: every item of the lesson in it, at most the one asked moved up.
        ASSERT_EQ(s.played().count("Shapes level"), 1u);
        // All boxes start at 0, so the sum is 1 if the heart was the item asked and the tap found
        // it, and 0 if another was asked.
        int up = 0;
        for (const auto& [item, box] : s.played().at("Shapes level").boxes) up += box;
        EXPECT_EQ(s.played().at("Shapes level").boxes.size(), 6u);
        EXPECT_LE(up, 1);
        EXPECT_EQ(s.played().at("Shapes level").rounds, 0);
        EXPECT_EQ(s.music, Settings{}.music);
    }
    const std::string missing = (fs::temp_directory_path() / "llgame-no-such-record.json").string();
    // A record that doesn't exist yet is no error, as on a first run.
    EXPECT_EQ(simulate({"--until", "1", "--settings", missing}).code, 0);
}

}  // namespace
}  // namespace ll

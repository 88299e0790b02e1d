/*
 * Checks the command line by what a caller can observe: exit code, standard output, standard error
 * and the files a command leaves. In most tests an argument list goes to `cli()`, and the `CliRun`
 * it returns is compared with exact text or with trace events picked out by `events()`; two tests
 * run the built program through a shell instead, and one calls `prettyDetails()` directly. Scripts
 * and altered content live in a `TempDir`, which has to outlive the runs that read it. The
 * expected frames, messages and counts depend on the fixture folders, so a change to that content
 * can fail tests here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Cli.h"
#include "Pretty.h"
#include "support/CliRun.h"
#include "support/JsonEdit.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

// The content most tests run on: it holds just 'ABC Level' and 'Main Menu', and `check` finds no
// fault in it. The menu's Count button asks for a scene that is not there, which the failed-load
// test relies on.
const std::string kGood = std::string(LL_FIXTURES) + "/cli/good";
// Content with three faults: a scene name claimed by two files, a clip length out of range and an
// unknown component type. Its scene 'Fine' can still be listed, which shows that a fault in the
// folder counts even when the scene asked for loads.
const std::string kBroken = std::string(LL_FIXTURES) + "/cli/broken";

// Splits at newlines and drops them. A final newline adds no empty entry, so "a\nb\n" gives two
// lines and `back()` is the last line printed; a blank line in the middle is kept as an empty
// string. Empty text gives an empty vector.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A folder of this test's own files, removed at the end.
class TempDir {
public:
    // The folder name joins suite, test and process id, so tests running at the same time in
    // separate processes do not meet. Two objects alive in one test would share a folder, and the
    // second would wipe the first's files. It has to be made while a test runs, since there is no
    // current test info otherwise.
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() /
                ("llcli-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" + std::to_string(getpid()));
        // A process id can come round again, so a folder left by a run that was cut short is
        // emptied before use.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // The error code overload reports a failed removal in `ec` instead of throwing; an exception
    // leaving a destructor would end the whole test program.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Returns the full path, ready to be an argument. `name` may hold folders, as in
    // "scenes/menu.json", and these are created first. An existing file is replaced, which lets a
    // loop reuse one script name for each case.
    std::string write(const std::string& name, const std::string& text) const {
        const fs::path p = path_ / name;
        fs::create_directories(p.parent_path());
        // Binary mode keeps the bytes as given. The stream is a temporary, so it is flushed and
        // closed at the end of this statement, before a command gets to read the file.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // Only builds a path and creates nothing: used for files that the command under test has to
    // make itself.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Reads the bytes unchanged, so a trace file can be compared with captured output byte for byte. A
// file that cannot be opened gives an empty string, not an error, so a missing trace shows up as a
// failed comparison with text that is not empty.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The trace lines of one event kind, parsed.
std::vector<test::JsonDoc> events(const std::string& trace, const std::string& ev) {
    // Trace order is kept, so index 1 is the second event of that kind. Each line is parsed as
    // JSON, so this takes the output of a run without `--pretty`, whose timeline is not JSON.
    std::vector<test::JsonDoc> out;
    for (const std::string& line : lines(trace)) {
        test::JsonDoc j = test::parseJson(line);
        if (test::textOf(j["ev"]) == ev) out.push_back(std::move(j));
    }
    return out;
}

// Puts the good content folder first and the caller's options after it, so a case spells out just
// what it is about. Cases that need other content, or none, write their list in full.
std::vector<std::string> simulate(std::vector<std::string> extra) {
    std::vector<std::string> args = {"simulate", "--content", kGood};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// One command line with its expected exit code. An empty `err` is the strict case: standard error
// has to be empty. Any other text only has to occur somewhere in it.
struct ExitCase {
    std::vector<std::string> args;
    int code;
    std::string err;  // a part of the error output
};

// The table fixes the meaning of the codes: 2 for a wrong command line, an unreadable script or a
// trace that cannot be written, 1 for content that is missing or faulty, 0 for a run without
// faults. Rates of 1 and 10 get the reason for the lower limit, while 0 gets the plain range
// message.
TEST(Cli, ExitCodesNameTheFault) {
    const ExitCase cases[] = {
        {{}, 2, "Usage:"},
        {{"frobnicate"}, 2, "littlelessons: unknown command 'frobnicate'\nTry 'littlelessons --help'.\n"},
        {{"simulate", "--bogus"}, 2, "littlelessons simulate: unknown option '--bogus'"},
        {{"simulate", "extra"}, 2, "littlelessons simulate: unexpected argument 'extra'"},
        {{"simulate", "--fps"}, 2, "--fps needs a value"},
        {{"simulate", "--fps", "0"}, 2, "--fps: '0' is not a whole number from 11 to 1000"},
        {{"simulate", "--fps", "10"},
         2,
         "--fps: 10 frames a second could step over a cue between two frames; the lowest rate is 11"},
        {{"simulate", "--fps", "1"}, 2, "the lowest rate is 11"},
        {{"simulate", "--fps=sixty"}, 2, "--fps: 'sixty' is not a whole number from 11 to 1000"},
        {{"simulate", "--fps", "30", "--fps", "60"}, 2, "--fps is given twice"},
        {{"simulate", "--until", "-1"}, 2, "--until: '-1' is not a number of seconds from 0 to 86400"},
        {{"simulate", "--until", "nan"}, 2, "--until: 'nan' is not a number of seconds"},
        {{"simulate", "--load-delay", "1e9"}, 2, "--load-delay: '1e9' is not a number of seconds"},
        {{"simulate", "--pretty=yes"}, 2, "--pretty takes no value"},
        {{"simulate", "--start", ""}, 2, "--start needs a scene name"},
        {{"simulate", "--pretty", "--trace", "-"}, 2, "--pretty and --trace - would both write to standard output"},
        {{"check", "--start", "Main Menu"}, 2, "littlelessons check: unknown option '--start'"},
        {{"objects", "--pretty"}, 2, "littlelessons objects: unknown option '--pretty'"},
        {simulate({"--script", kGood + "/scripts/none.txt"}), 2,
         kGood + "/scripts/none.txt: the script cannot be read"},
        {simulate({"--trace", kGood + "/no/such/dir/trace.jsonl"}), 2, "cannot write the trace"},
        {simulate({"--start", "Nowhere"}), 1,
         "scenes: Nowhere: no scene of that name in " + kGood +
             "\nlittlelessons simulate: the start scene 'Nowhere' did not load (the content's scenes: 'ABC Level', "
             "'Main Menu')\n"},
        {{"simulate", "--content", kGood + "/missing"}, 1, "cannot read the scenes folder"},
        {{"simulate", "--content", kBroken, "--start", "Broken"},
         1,
         "scenes/broken.json: Root: unknown component type 'Sprite'"},
        {simulate({"--until", "1"}), 0, ""},
        {simulate({"--fps=30", "--until=0"}), 0, ""},
    };
    for (const ExitCase& c : cases) {
        // The joined arguments label a failure with the command line that caused it, since all the
        // cases share the same expectations below.
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        CliRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code);
        if (c.err.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

// `cli()` does not show what the shell sees, so one case for each code goes through the real
// program.
TEST(Cli, TheProgramExitsWithTheCodeOfTheCommand) {
    const std::pair<std::string, int> cases[] = {
        {" check --content '" + kGood + "'", 0},
        {" check --content '" + kBroken + "'", 1},
        {" simulate --fps 0", 2},
    };
    for (const auto& [args, code] : cases) {
        // `std::system` returns a wait status, not the exit code. `WEXITSTATUS` has a meaning only
        // after `WIFEXITED` holds, hence the assertion in between. The content paths are in single
        // quotes so that the shell keeps a path with spaces in one piece, and the output is
        // discarded to keep the test log readable.
        const int status = std::system((std::string(LL_CLI) + args + " >/dev/null 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), code) << args;
    }
}

// The program loads what draws pictures and mixes sound only for the commands that ask for them:
// they work through it as they do in process.
TEST(Cli, TheProgramDrawsFramesAndMixesSoundWhenAsked) {
    TempDir dir;
    const std::string demo = std::string(LL_FIXTURES) + "/demo";
    const std::string frames = dir.file("frames"), wav = dir.file("run.wav"), png = dir.file("one.png");
    // `args` is the tail of a shell command, so it starts with a space and quotes its own paths;
    // `made` lists files that have to exist and hold something afterwards.
    struct Case {
        std::string args;
        std::vector<std::string> made;
    };
    // The first case asks for frames and sound in the same run and checks the first two pictures
    // and the sound file; the second draws a single picture. The 64x36 size keeps the drawing
    // quick.
    const Case cases[] = {
        {" simulate --content '" + demo + "' --start Demo --until 1 --frames '" + frames + "' --size 64x36 --audio '" +
             wav + "' --trace /dev/null",
         {frames + "/frame-00000.png", frames + "/frame-00001.png", wav}},
        {" render --content '" + demo + "' --scene Demo --size 64x36 --out '" + png + "'", {png}},
    };
    for (const Case& c : cases) {
        const int status = std::system((std::string(LL_CLI) + c.args + " >/dev/null 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.args;
        // `fs::file_size` throws when the file does not exist, so a picture that was never written
        // fails the test too, by the exception and not by the comparison.
        for (const std::string& file : c.made) EXPECT_GT(fs::file_size(file), 0u) << file;
    }
}

TEST(Cli, HelpGoesToStandardOutput) {
    // The first entry names its type in full because the element type of the braced list is
    // deduced from it; the shorter entries then convert to it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"help"}, {"-h"}, {"simulate", "--help"}, {"check", "-h"}}) {
        CliRun r = cli(args);
        EXPECT_EQ(r.code, 0);
        // `rfind` with position 0 can match only at the very start, so a result of 0 means that
        // the output begins with the usage text.
        EXPECT_EQ(r.out.rfind("Usage:\n", 0), 0u);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Cli, ABadScriptIsRefusedBeforeAnythingRuns) {
    TempDir dir;
    const std::string script = dir.write("bad.txt", "# taps\nat 1 tap Hello\nat 0.5 tap Hello\nat 2 jump\n");
    CliRun r = cli(simulate({"--script", script}));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, script + ":3: the time 0.5 is earlier than the time of line 2; inputs go in time order\n" +
                         script + ":4: unknown input 'jump' (expected tap, tap-at, hold, move, drag or back)\n");
}

TEST(Cli, TheSameScriptGivesTheSameTraceBytes) {
    TempDir dir;
    const std::vector<std::string> args = simulate({"--script", kGood + "/scripts/round-trip.txt"});
    CliRun first = cli(args);
    CliRun second = cli(args);
    ASSERT_EQ(first.code, 0) << first.err;
    // Without this, two runs that both printed nothing would pass as equal.
    EXPECT_FALSE(first.out.empty());
    EXPECT_EQ(first.out, second.out);

    // --trace writes the very same bytes to a file.
    std::vector<std::string> toFile = args;
    // With a file named for the trace, standard output has to stay empty: the trace goes to one
    // place or the other, not to both.
    toFile.insert(toFile.end(), {"--trace", dir.file("trace.jsonl")});
    CliRun third = cli(toFile);
    EXPECT_EQ(third.code, 0);
    EXPECT_EQ(third.out, "");
    EXPECT_EQ(readFile(dir.file("trace.jsonl")), first.out);
}

// Rate and time are kept as text because they are pasted into the arguments and the script. The
// digits reach the program as written, which matters for times such as 0.3333333334.
struct TimingCase {
    const char* fps;
    const char* at;
    int frame;
};

TEST(Cli, AnInputLandsInTheFirstFrameWhoseTimeIsAtLeastItsTime) {
    // The expected frame is time times rate, rounded up: 1.25 x 60 = 75 exactly, 1.26 x 60 = 75.6
    // gives 76, and 0.0769 x 13 = 0.9997 gives 1. A tolerance that is too wide would fail the last
    // cases: 0.5000000001 x 60 is just over 30 and has to give 31.
    const TimingCase cases[] = {
        {"60", "0", 0},
        {"60", "1.25", 75},
        {"60", "1.26", 76},
        {"60", "1.2501", 76},
        {"20", "0.025", 1},
        {"20", "0.05", 1},
        {"20", "0.0500001", 2},
        {"13", "0.0769", 1},
        {"13", "1", 13},
        {"11", "1", 11},
        {"1000", "0.0005", 1},
        // A hair after a frame's time waits for the next frame; a hair before it lands in it.
        {"60", "0.5000000001", 31},
        {"30", "0.3333333334", 11},
        {"30", "0.3333333333", 10},
        {"60", "100.00000001", 6001},
        {"60", "100", 6000},
    };
    TempDir dir;
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(std::string(c.fps) + " fps, at " + c.at);
        const std::string script = dir.write("t.txt", std::string("at ") + c.at + " tap Hello\n");
        CliRun r = cli(simulate({"--fps", c.fps, "--script", script}));
        ASSERT_EQ(r.code, 0) << r.err;
        auto taps = events(r.out, "tap");
        // Asserted before indexing: if the tap was never traced, `taps[0]` would read past the
        // end.
        ASSERT_EQ(taps.size(), 1u);
        EXPECT_EQ(taps[0]["frame"].GetInt(), c.frame);
    }
}

TEST(Cli, UntilEndsTheRunAfterTheLastFrameAtOrBeforeIt) {
    // The alphabet's Eye begins its transition at 0.483 s and, its 0.1 s being 6 steps, enters "Shut" at 0.583 s.
    CliRun early = cli(simulate({"--start", "ABC Level", "--until", "0.55"}));
    // At the default 60 frames a second, 0.55 s ends the run at frame 33 and 0.6 s at frame 36.
    // The state is entered at frame 29 + 6 = 35, so just the later run sees it, while both see the
    // transition begin.
    CliRun late = cli(simulate({"--start", "ABC Level", "--until", "0.6"}));
    EXPECT_EQ(events(early.out, "transition").size(), 1u);
    EXPECT_EQ(events(early.out, "enter").size(), 0u);
    ASSERT_EQ(events(late.out, "enter").size(), 1u);
    EXPECT_EQ(events(late.out, "enter")[0]["frame"].GetInt(), 35);

    CliRun pretty = cli(simulate({"--fps", "20", "--until", "0.5", "--pretty"}));
    // 0.5 s at 20 frames a second is exactly frame 10, which still belongs to the run: the limit
    // is inclusive.
    EXPECT_EQ(lines(pretty.out).back(), "     0.500  f10     end         reached 0.500 s");
}

TEST(Cli, WithoutUntilTheRunEndsTenSecondsAfterTheLastInputOrAtSixty) {
    TempDir dir;
    // The time limit counts from the last input, not the first: 2 + 10 = 12 s, which is frame 240
    // at 20 frames a second. Without a script the run lasts 60 s, or 1200 frames.
    const std::string script = dir.write("s.txt", "at 0.5 tap Hello\nat 2 tap Hello\n");
    CliRun scripted = cli(simulate({"--fps", "20", "--script", script, "--pretty"}));
    EXPECT_EQ(lines(scripted.out).back(), "    12.000  f240    end         reached 12.000 s");
    CliRun bare = cli(simulate({"--fps", "20", "--pretty"}));
    EXPECT_EQ(lines(bare.out).back(), "    60.000  f1200   end         reached 60.000 s");
}

TEST(Cli, TargetsArePathsOrUniqueNamesWithSpaces) {
    TempDir dir;
    const std::string script =
        dir.write("s.txt", "at 0.1 tap Big Red Button\nat 0.2 tap Level/Canvas/Left/Twin\nat 0.3 tap Right/Twin\n");
    CliRun r = cli(simulate({"--script", script, "--until", "1"}));
    // "Right/Twin" is neither a path from the root nor a name: a script fault.
    EXPECT_EQ(r.code, 2);
    // The two taps before the fault were carried out and stay in the trace, each under its full
    // path even when the script gave just a name.
    auto taps = events(r.out, "tap");
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(test::textOf(taps[0]["obj"]), "Level/Canvas/Big Red Button");
    EXPECT_EQ(test::textOf(taps[1]["obj"]), "Level/Canvas/Left/Twin");
    EXPECT_EQ(r.err, script + ":3: no object 'Right/Twin' in scene 'Main Menu'\n");
}

// What the script taps, and the message expected after the script's path and line number.
struct UnresolvedCase {
    const char* target;
    const char* message;
};

// Unlike a malformed script, these faults are found only when the tap's turn comes, because names
// are looked up in the scene then loaded. 'Back' shows this: the object exists in 'ABC Level' but
// not in the menu, where the tap lands. 'Twin' exists under both Left and Right, so the bare name
// is refused instead of one being picked.
TEST(Cli, ATapThatFindsNoButtonIsAScriptFaultAndStopsTheRun) {
    const UnresolvedCase cases[] = {
        {"Nobody", "no object 'Nobody' in scene 'Main Menu'"},
        {"Twin", "'Twin' names 2 objects in scene 'Main Menu'; give its path"},
        {"Plain", "'Level/Canvas/Plain' has no button"},
        {"Back", "no object 'Back' in scene 'Main Menu'"},
    };
    TempDir dir;
    for (const UnresolvedCase& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string script =
            dir.write("s.txt", std::string("at 0.5 tap Hello\nat 1 tap ") + c.target + "\nat 1.5 tap Hello\n");
        CliRun r = cli(simulate({"--script", script, "--pretty"}));
        EXPECT_EQ(r.code, 2);
        // The whole error output is compared, so the good first tap may not report anything and
        // the fault may be reported only once.
        EXPECT_EQ(r.err, script + ":2: " + c.message + "\n");
        // The frame of the fault is the last one: the third tap never comes.
        EXPECT_EQ(lines(r.out).back(), "     1.000  f60     end         stopped at a script fault");
    }
}

TEST(Cli, ABackgroundLoadThatFailsIsReportedAndTheRunGoesOn) {
    TempDir dir;
    // The Count button asks for '123 level', which the good fixture does not have. The second tap
    // shows that the menu still takes input afterwards: 2 s is frame 120.
    const std::string script = dir.write("s.txt", "at 1 tap Count\nat 2 tap Hello\n");
    CliRun r = cli(simulate({"--script", script, "--until", "3"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "scenes: 123 level: no scene of that name in " + kGood + "\n");
    auto taps = events(r.out, "tap");
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[1]["frame"].GetInt(), 120);
    // The single scene event is the menu's own start; the failed load must not announce a scene.
    EXPECT_EQ(events(r.out, "scene").size(), 1u);
}

// One load delay in seconds, with the frame where the lesson appears and the frame where the
// loading overlay goes off.
struct DelayCase {
    const char* delay;
    int sceneFrame;
    int overlayOffFrame;  // -1: the lesson replaces the menu before the overlay's 3 s are up
};

TEST(Cli, LoadDelayHoldsEveryBackgroundLoad) {
    // The tap comes after the menu's own 3 s overlay routine; the launcher's ends at 6.5 s (frame 390).
    const DelayCase cases[] = {{"0", 211, -1}, {"2", 330, -1}, {"2.999", 390, -1}, {"4", 450, 390}};
    TempDir dir;
    const std::string script = dir.write("s.txt", "at 3.5 tap ABC\n");
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.delay);
        CliRun r = cli(simulate({"--script", script, "--load-delay", c.delay, "--until", "8"}));
        ASSERT_EQ(r.code, 0) << r.err;
        auto scenes = events(r.out, "scene");
        ASSERT_EQ(scenes.size(), 2u);
        EXPECT_EQ(test::textOf(scenes[1]["name"]), "ABC Level");
        EXPECT_EQ(scenes[1]["frame"].GetInt(), c.sceneFrame);
        // Frames in which an image was switched off. The overlay is two images, Loading and its
        // Fill, so one hiding gives the same frame twice.
        std::vector<int> off;
        for (const auto& e : events(r.out, "image"))
            if (e["enabled"].IsFalse()) off.push_back(e["frame"].GetInt());
        if (c.overlayOffFrame < 0)
            EXPECT_TRUE(off.empty());
        else
            EXPECT_EQ(off, (std::vector<int>{c.overlayOffFrame, c.overlayOffFrame}));
    }
}

TEST(Cli, TheBackKeyInTheMenuEndsTheRun) {
    TempDir dir;
    // The tap at 5 s is never reached, since the app quits at frame 60. That is told on standard
    // error with the place of the first unused line, yet the exit code stays 0: inputs left over
    // are a notice, not a fault.
    const std::string script = dir.write("s.txt", "at 0.5 tap Hello\nat 1 back\nat 5 tap Hello\n");
    CliRun r = cli(simulate({"--script", script}));
    EXPECT_EQ(r.code, 0);
    const auto trace = lines(r.out);
    EXPECT_EQ(trace.back(), R"({"t":1.000,"frame":60,"ev":"quit"})");
    EXPECT_EQ(r.err,
              "littlelessons simulate: the run ended before 1 input(s) of the script, the first at " + script + ":3\n");
}

// The back key pressed in the frame where a lesson button's 3 s timer hides the loading overlay: the
// app ends before the timer runs, so `quit` is the run's last line.
TEST(Cli, NothingIsTracedAfterQuit) {
    TempDir dir;
    for (const char* fps : {"60", "30", "24"}) {
        SCOPED_TRACE(std::string(fps) + " fps");
        const std::string script = dir.write("s.txt", "at 0 tap Menu/Canvas/ABC\nat 3 back\n");
        // The 5 s delay keeps the lesson from loading before the back key at 3 s. With a shorter
        // one the menu, and the overlay timer with it, could be gone by then. Three rates are
        // tried because 3 s falls on a different frame in each: 180, 90 and 72.
        CliRun r = cli({"simulate", "--content", LL_CONTENT, "--fps", fps, "--load-delay", "5", "--script", script});
        ASSERT_EQ(r.code, 0) << r.err;
        const auto trace = lines(r.out);
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(std::string(test::parseJson(trace.back())["ev"].GetString()), "quit") << trace.back();
        // The last line being `quit` does not rule out an earlier one, so the count is checked as
        // well.
        EXPECT_EQ(events(r.out, "quit").size(), 1u);
    }
}

TEST(Cli, ATapAtAPointHitsNothingWithoutPictures) {
    TempDir dir;
    // The point is valid input, so a miss is no script fault: the run ends with 0 and leaves no
    // tap event. This differs from a tap by name, which has to find its button.
    const std::string script = dir.write("s.txt", "at 0.5 tap-at 0 0\n");
    CliRun r = cli(simulate({"--script", script, "--until", "1"}));
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(events(r.out, "tap").empty());
}

TEST(Cli, ThePrettyTimelineIsMadeFromTheTrace) {
    TempDir dir;
    const std::string script = kGood + "/scripts/round-trip.txt";
    // The same script is run twice, once as plain JSON and once as a timeline with the trace sent
    // to a file. The file has to equal the JSON output, so asking for the timeline may not change
    // what is recorded.
    CliRun json = cli(simulate({"--script", script}));
    CliRun pretty = cli(simulate({"--script", script, "--pretty", "--trace", dir.file("t.jsonl")}));
    ASSERT_EQ(pretty.code, 0) << pretty.err;
    EXPECT_EQ(readFile(dir.file("t.jsonl")), json.out);
    // Time and frame are printed only on the first line of a frame, and further events of that
    // frame leave them blank. Frame 61 is 61 / 60 = 1.017 s. The closing `end` line belongs to the
    // timeline alone; the JSON trace of a run that quits stops at `quit`.
    EXPECT_EQ(pretty.out, "     0.000  f0      load        Main Menu (now)\n"
                          "                    scene       Main Menu\n"
                          "     0.500  f30     tap         Level/Canvas/Hello  ok\n"
                          "     1.000  f60     tap         Level/Canvas/ABC  ok\n"
                          "                    load        ABC Level (background)\n"
                          "                    image       Level/Canvas/Loading  on\n"
                          "                    image       Level/Canvas/Loading/Fill  on\n"
                          "     1.017  f61     scene       ABC Level\n"
                          "                    audio       Level/Hum  hum  starts (enabled)\n"
                          "     1.500  f90     transition  Level/Eye  Open -> Shut\n"
                          "     1.600  f96     enter       Level/Eye  Shut\n"
                          "     2.000  f120    tap         Level/Back  ok\n"
                          "                    load        Main Menu (now)\n"
                          "     2.017  f121    scene       Main Menu\n"
                          "     2.500  f150    back\n"
                          "                    quit\n"
                          "                    end         the app quit\n");
}

// Covers just the details column, so time, frame and event name do not appear in the expected
// text. Two cases guard the fallbacks: an unknown event such as `draw` lists its remaining fields
// as key=value, and a line that is not JSON comes back unchanged. The level of an answer is shown
// only when the event has one.
TEST(Pretty, ShowsTheFieldsOfEveryEvent) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"t":0.000,"frame":0,"ev":"scene","name":"ABC Level"})", "ABC Level"},
        {R"({"t":0.000,"frame":0,"ev":"load","name":"X","mode":"background"})", "X (background)"},
        {R"({"t":0.000,"frame":0,"ev":"tap","obj":"A/B","ok":false})", "A/B  ignored"},
        {R"({"t":0.000,"frame":0,"ev":"back"})", ""},
        {R"({"t":0.000,"frame":0,"ev":"play","obj":"A","state":"ZoomIn5050"})", "A  ZoomIn5050"},
        {R"({"t":0.000,"frame":0,"ev":"transition","obj":"A","name":"Idle -> Grow"})", "A  Idle -> Grow"},
        {R"({"t":0.000,"frame":0,"ev":"enter","obj":"A","state":"Grow"})", "A  Grow"},
        {R"({"t":0.000,"frame":0,"ev":"audio","obj":"A","clip":"a","playing":false,"why":"ended"})",
         "A  a  stops (ended)"},
        {R"({"t":0.000,"frame":0,"ev":"volume","obj":"Music","value":0.1})", "Music  0.1"},
        {R"({"t":0.000,"frame":0,"ev":"button","obj":"Play","enabled":true})", "Play  on"},
        {R"({"t":0.000,"frame":0,"ev":"image","obj":"Fill","enabled":false})", "Fill  off"},
        {R"({"t":0.000,"frame":0,"ev":"scale","obj":"A","value":[1,0.5,-2.25]})", "A  [1, 0.5, -2.25]"},
        {R"({"t":0.000,"frame":0,"ev":"destroy","obj":"BGAudio"})", "BGAudio"},
        {R"({"t":0.000,"frame":0,"ev":"ask","item":"Level/Models/B","round":"find","choices":3})",
         "Level/Models/B  find  of 3"},
        {R"({"t":0.000,"frame":0,"ev":"answer","item":"Level/Models/C","round":"match","right":false})",
         "Level/Models/C  match  wrong"},
        {R"({"t":0.000,"frame":0,"ev":"answer","item":"Level/Models/B","round":"count","right":true,"level":2})",
         "Level/Models/B  count  right  level 2"},
        {R"({"t":0.000,"frame":0,"ev":"count","item":"Level/Group/Sun 3","n":3})", "Level/Group/Sun 3  counted 3"},
        {R"({"t":0.000,"frame":0,"ev":"hint","item":"Level/Models/B","kind":"glow"})", "Level/Models/B  glow"},
        {R"({"t":0.000,"frame":0,"ev":"draw","obj":"A","layer":3})", "obj=A  layer=3"},
        {"not json", "not json"},
    };
    for (const auto& [line, shown] : cases) EXPECT_EQ(prettyDetails(line), shown) << line;
}

TEST(Cli, CheckPrintsEveryFaultAsFilePlaceMessage) {
    // For `check` the faults are its result and go to standard output; standard error gets just
    // the closing count, and nothing at all when there are no faults.
    CliRun good = cli({"check", "--content", kGood});
    EXPECT_EQ(good.code, 0);
    EXPECT_EQ(good.out, "checked 2 scenes, no faults: ABC Level, Main Menu\n");
    EXPECT_EQ(good.err, "");

    CliRun broken = cli({"check", "--content", kBroken});
    EXPECT_EQ(broken.code, 1);
    // Compared whole, so the order counts too: the name clash between files comes before the
    // faults inside a scene.
    EXPECT_EQ(broken.out, "scenes/twin.json: /scene: the scene name 'Fine' is taken by scenes/fine.json\n"
                          "scenes/broken.json: /clips/beep/length: a clip's length is a number of seconds above 0\n"
                          "scenes/broken.json: Root: unknown component type 'Sprite'\n");
    EXPECT_EQ(broken.err, "littlelessons check: 3 faults in " + kBroken + "\n");

    TempDir empty;
    // The scenes folder has to exist and be empty here. Without it the command would report a
    // folder it cannot read, which is the next case.
    fs::create_directories(empty.path() / "scenes");
    CliRun none = cli({"check", "--content", empty.path().string()});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.out, (empty.path() / "scenes").string() + ": (folder): no scene files (*.json) in it\n");

    CliRun missing = cli({"check", "--content", kGood + "/missing"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out.rfind(kGood + "/missing/scenes: (folder): cannot read the scenes folder", 0), 0u);
}

// A lesson button of the menu with no launcher (nor binding) does nothing: the content's lesson is
// out of reach, which only `check`, seeing every scene, can tell.
TEST(Cli, CheckHoldsTheMenuToALessonButtonForEveryLesson) {
    TempDir dir;
    test::JsonDoc menu = test::parseJson(readFile(kGood + "/scenes/menu.json"));
    // Swaps the button's components for a lone Button, so the object can still be tapped but has
    // no launcher. `named` is used as a reference into `menu`, so the assignment changes the
    // document that is written out below.
    test::named(test::at(menu, "/objects/0/children/0/children"), "ABC")["components"] =
        test::jsonIn(menu, R"([{"type": "Button"}])");
    dir.write("scenes/menu.json", test::writeJson(menu));
    // The lesson is copied unchanged: it has to be present for the menu's missing way to it to
    // count as a fault.
    dir.write("scenes/abc.json", readFile(kGood + "/scenes/abc.json"));
    CliRun r = cli({"check", "--content", dir.path().string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "scenes/menu.json: Level/Canvas: no lesson button of the menu loads 'ABC Level': a Button bound "
                     "to the Play of the level launcher on its own object\n");
}

// A stroke to trace pushed off its letter's line is a fault `check` finds, holding every point to
// the font's ink; a load, which cannot afford that, still plays the scene.
TEST(Cli, CheckHoldsEveryStrokeToItsGlyphWhereALoadDoesNot) {
    TempDir dir;
    // The whole content is copied so that the moved stroke is the one thing that differs.
    // `TempDir` has already created the target folder, so the copy goes into an existing one.
    std::filesystem::copy(LL_CONTENT, dir.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    test::JsonDoc abc = test::parseJson(readFile(std::string(LL_CONTENT) + "/scenes/abc.json"));
    test::JsonNode& glyph = test::objectAt(abc, "Lesson/Level/Canvas/Trace/Board/L/Capital")["components"][0];
    test::JsonNode& stroke = glyph["strokes"][0];
    // The stroke is a flat list of numbers, two to a point, so a step of 2 moves just the first
    // number of each: 10, 5, 20, 6 would become 50, 5, 60, 6. `stroke` refers into `abc`, so the
    // loop edits the document itself. The message counts strokes from 1, so index 0 is its stroke
    // 1.
    for (rapidjson::SizeType i = 0; i < stroke.Size(); i += 2) stroke[i].SetDouble(stroke[i].GetDouble() + 40.0);
    dir.write("scenes/abc.json", test::writeJson(abc));
    CliRun check = cli({"check", "--content", dir.path().string()});
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.out.find("scenes/abc.json: Lesson/Level/Canvas/Trace/Board/L/Capital: TraceGlyph: stroke 1 leaves "
                             "the glyph's line"),
              std::string::npos)
        << check.out;
    // The same altered folder is then played: the scene loads and runs with exit code 0.
    CliRun play = cli({"simulate", "--content", dir.path().string(), "--start", "ABC Level", "--until", "1"});
    EXPECT_EQ(play.code, 0) << play.err;
}

TEST(Cli, ObjectsListsEachSceneDepthFirstWithItsComponentTypes) {
    CliRun one = cli({"objects", "--content", kGood, "--scene", "ABC Level"});
    EXPECT_EQ(one.code, 0);
    // Path and component types are separated by a tab, the types by spaces. With one scene named
    // there is no heading line.
    EXPECT_EQ(one.out, "Level\tLevel\n"
                       "Level/Eye\tAnimator\n"
                       "Level/Hum\tAudioSource\n"
                       "Level/Back\tABClevel Button\n");

    CliRun all = cli({"objects", "--content", kGood});
    EXPECT_EQ(all.code, 0);
    const auto out = lines(all.out);
    ASSERT_EQ(out.size(), 1u + 4u + 1u + 13u);
    EXPECT_EQ(out[0], "# ABC Level (scenes/abc.json)");
    EXPECT_EQ(out[5], "# Main Menu (scenes/menu.json)");
    EXPECT_EQ(out[8], "Level/Canvas/ABC\tABClevel Button");
    // An object without components keeps its tab, so a reader can split each line the same way.
    EXPECT_EQ(out[11], "Level/Canvas/Left\t");
    EXPECT_EQ(out[12], "Level/Canvas/Left/Twin\tButton");
    EXPECT_EQ(out.back(), "Level/Canvas/Loading/Fill\tfillscript Image");

    CliRun unknown = cli({"objects", "--content", kGood, "--scene", "Nowhere"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "scenes: Nowhere: no scene of that name in " + kGood + "\n");

    CliRun broken = cli({"objects", "--content", kBroken, "--scene", "Fine"});
    EXPECT_EQ(broken.code, 1);  // the folder's fault (two scenes named "Fine") still counts
    EXPECT_EQ(broken.out, "Root\t\n");
}

TEST(Cli, ObjectsWithBoundsAddsTheBoxOfEachObjectsPicturesInTheFirstFrame) {
    CliRun run =
        cli({"objects", "--content", std::string(LL_FIXTURES) + "/demo", "--scene", "Demo Pictures", "--bounds"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto out = lines(run.out);
    // Index 14 is read below, so fewer lines have to stop the test here.
    ASSERT_GE(out.size(), 15u);
    EXPECT_EQ(out[0], "Backdrop\t\t") << "no picture: an empty third column";
    EXPECT_EQ(out[1], "Backdrop/Sky\tShape\t0 0 1280 720");
    EXPECT_EQ(out[4], "Backdrop/Sun\t\t");
    // The box is given by two opposite corners, smaller values first: from 1050 10 to 1250 210 is
    // 200 by 200.
    EXPECT_EQ(out[5], "Backdrop/Sun/Rays\tAnimator Shape\t1050 10 1250 210");
    EXPECT_EQ(out[14], "Items/A\tAnimator Shape\t150 211 370 449") << "outline included, in design units";
    // Two tabs on each line mean three columns even where the types or the box are empty.
    for (const std::string& line : out) EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;
}

TEST(Cli, TheBundledContentChecksCleanAndItsTourPlaysToTheEnd) {
    CliRun check = cli({"check", "--content", LL_CONTENT});
    EXPECT_EQ(check.code, 0) << check.out;
    // Names the scenes as well as counting them, so adding or renaming one in the bundled content
    // means changing this line.
    EXPECT_EQ(check.out, "checked 5 scenes, no faults: 123 level, ABC Level, Colors level, Main Menu, Shapes level\n");
    CliRun tour = cli({"simulate", "--content", LL_CONTENT, "--script", std::string(LL_CONTENT) + "/scripts/tour.txt"});
    EXPECT_EQ(tour.code, 0) << tour.err;
    EXPECT_EQ(tour.err, "");
    // Every lesson from the menu and back, every tap taken, three songs begun in each (Stop ends the third).
    std::vector<std::string> scenes;
    for (const auto& e : events(tour.out, "scene")) scenes.push_back(e["name"].GetString());
    EXPECT_EQ(scenes, (std::vector<std::string>{"Main Menu", "ABC Level", "Main Menu", "123 level", "Main Menu",
                                                "Shapes level", "Main Menu", "Colors level", "Main Menu"}));
    const auto taps = events(tour.out, "tap");
    EXPECT_EQ(taps.size(), 22u);
    // An ignored tap is still traced, with `ok` false, so the count of 22 alone would not show
    // that a button failed to respond.
    for (const auto& t : taps) EXPECT_TRUE(t["ok"].GetBool()) << test::writeJson(t);
    // Counts starts only, by `playing`, because a song's stop is an audio event with the same
    // clip. Four lessons with three songs each make 12.
    std::size_t songs = 0;
    for (const auto& a : events(tour.out, "audio"))
        if (a["playing"].GetBool() && std::string_view(a["clip"].GetString()).ends_with("-song")) ++songs;
    EXPECT_EQ(songs, 12u);
    EXPECT_EQ(events(tour.out, "quit").size(), 1u);
}

TEST(Cli, TheEngineDemoPlaysToTheEnd) {
    // The exit code alone would also be 0 for a run that ended by its time limit; the single
    // `quit` event shows that the script got to its end.
    const std::string demoDir = std::string(LL_FIXTURES) + "/demo";
    CliRun demo = cli({"simulate", "--content", demoDir, "--start", "Demo", "--script", demoDir + "/scripts/demo.txt"});
    EXPECT_EQ(demo.code, 0) << demo.err;
    EXPECT_EQ(demo.err, "");
    EXPECT_EQ(events(demo.out, "quit").size(), 1u);
}

TEST(Cli, TheContentFolderComesFromTheEnvironmentWhenNotGiven) {
    const char* before = std::getenv("LITTLELESSONS_CONTENT");
    // Copied because a later `setenv` may invalidate the pointer from `getenv`. `before` itself
    // serves afterwards only to tell an unset variable from an empty one.
    const std::string saved = before ? before : "";
    setenv("LITTLELESSONS_CONTENT", kGood.c_str(), 1);
    CliRun fromEnv = cli({"check"});
    // The variable still names the good folder here, so exit code 1 can come only from the broken
    // one: the option wins over the environment.
    CliRun given = cli({"check", "--content", kBroken});
    // The environment belongs to the whole test process, so it is put back before the expectations
    // and later tests find it as it was. A variable that was not set is removed again, not left
    // behind empty.
    if (before)
        setenv("LITTLELESSONS_CONTENT", saved.c_str(), 1);
    else
        unsetenv("LITTLELESSONS_CONTENT");
    EXPECT_EQ(fromEnv.out, "checked 2 scenes, no faults: ABC Level, Main Menu\n");
    EXPECT_EQ(given.code, 1);
}

}  // namespace
}  // namespace ll

// The parents' side: the gate on the menu (a press held three seconds), "stay in the app", and the
// settings record as the simulator reads and writes it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Cli.h"
#include "navigation/ParentGate.h"
#include "render/HitTest.h"
#include "render/Visual.h"
#include "settings/Settings.h"
#include "support/BundledWorld.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

// The path serves both as the target of the queued holds and as the prefix under which the ring's
// shape is found.
constexpr const char* kGate = "Menu/Parents";

// The bundled menu after its loading overlay has gone, taps at points found through its pictures.
struct Menu : test::BundledWorld {
    // The hit test is installed before the scene starts. The condition below never becomes true,
    // so `runUntil` spends its full 3.5 s and each test begins with the overlay gone.
    explicit Menu(WorldOptions options = {}) : BundledWorld(options) {
        installHitTest(world);
        start("Main Menu");
        runUntil([] { return false; }, 3.5);
    }
    // Only queues the hold and advances no frame: the press begins when the caller next runs
    // frames, and it lifts by itself after `seconds`. The target is given by its path, so the two
    // coordinates stay 0.
    void press(double seconds) { world.queueInput({InputEvent::Kind::Hold, kGate, 0, 0, "test", seconds}); }
    // The sweep is the share of the three seconds held so far: 0 is empty, 0.5 is 1.5 s, and 1 is
    // full.
    float ring() { return component<Shape>(std::string(kGate) + "/Ring").look().sweep; }
    // Runs frames for `seconds`; how many times the gate opened.
    int run(double seconds) {
        int opened = 0;
        // The request is asked for after each frame rather than once at the end, so a gate that
        // opened twice within one run would count as two.
        runUntil([] { return false; }, seconds, [&] { opened += world.takeParentsPageRequest() ? 1 : 0; });
        return opened;
    }
};

TEST(ParentGate, OpensOnceAfterAPressHeldThreeSecondsWithTheRingFilling) {
    Menu m;
    EXPECT_EQ(m.ring(), 0.0f);
    m.press(10.0);
    EXPECT_EQ(m.run(1.5), 0);
    EXPECT_NEAR(m.ring(), 0.5f, 0.01f);
    EXPECT_EQ(m.run(1.49), 0);
    // 1.5 + 1.49 = 2.99 s have been run without opening; these 0.02 s carry the hold over 3 s.
    EXPECT_EQ(m.run(0.02), 1) << "opens in the frame that reaches three seconds";
    EXPECT_EQ(m.ring(), 1.0f);
    // The 10 s hold is still down here: this run ends about 6 s into it. The next one ends just
    // past 10 s, so the ring may be expected empty only after that.
    EXPECT_EQ(m.run(3.0), 0) << "a press goes on holding, the page opens once";
    EXPECT_EQ(m.run(4.0), 0);
    EXPECT_EQ(m.ring(), 0.0f) << "the ring empties when the press lifts";
    EXPECT_EQ(m.world.sceneName(), "Main Menu");
}

struct EarlyCase {
    const char* name;
    std::vector<double> presses;  // seconds each press is held, one after the other
};

class ParentGateEarly : public ::testing::TestWithParam<EarlyCase> {};

// Each press gets half a second beyond its own length, so its lift has been handled before the
// ring is checked and before the next press begins.
TEST_P(ParentGateEarly, LettingGoEarlyDoesNothing) {
    Menu m;
    int opened = 0;
    for (double held : GetParam().presses) {
        m.press(held);
        opened += m.run(held + 0.5);
        EXPECT_EQ(m.ring(), 0.0f);
    }
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(m.world.sceneName(), "Main Menu");
}

// ATap lasts half a frame at 60 frames a second. The 40 taps add up to 4 s and the two halves to
// 3.2 s, so either would open the gate if held time were carried from one press to the next.
INSTANTIATE_TEST_SUITE_P(
    Presses, ParentGateEarly,
    ::testing::Values(EarlyCase{"OneShortOfThree", {2.95}}, EarlyCase{"ATap", {1.0 / 120.0}},
                      // Presses that add up to far more than three seconds count for nothing together.
                      EarlyCase{"ManyTaps", std::vector<double>(40, 0.1)}, EarlyCase{"TwoHalves", {1.6, 1.6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParentGate, AnotherPressOrTheSceneEndingLetsGo) {
    Menu m;
    m.press(10.0);
    m.run(2.0);
    // The first press has 2 s behind it and would last 10 s. Without the lift it would reach its
    // third second early in the run below, so a count of 0 shows that this tap ended it.
    m.tap("Menu/Canvas/ABC");  // one finger: pressing elsewhere lifts the first press
    EXPECT_EQ(m.run(3.0), 0);
    EXPECT_EQ(m.world.sceneName(), "ABC Level");
}

// The hold counts the time a finger is down, not the frames it shows in: at every rate the
// simulator runs, three seconds open the gate in the frame that reaches them, and a press lifted
// less than a frame short of them (still down in that frame) opens nothing.
class ParentGateRate : public ::testing::TestWithParam<int> {};

TEST_P(ParentGateRate, OpensAfterThreeSecondsHeldAndNotAFrameSooner) {
    const int fps = GetParam();
    Menu m(WorldOptions{1.0 / fps});
    // The lift falls between two frames, 0.9 of a frame before the three seconds. At 10 frames a
    // second that is after the frame at 2.9 s and before the one at 3.0 s, where counting frames
    // instead of held time would open the gate. The ring must then peak at 2.91 / 3 = 0.97.
    const double shortHold = 3.0 - 0.9 / fps;  // 2.91 s at 10 frames a second
    m.press(shortHold);
    float fullest = 0.0f;
    int opened = 0;
    m.runUntil([] { return false; }, 4.0,
               [&] {
                   opened += m.world.takeParentsPageRequest() ? 1 : 0;
                   fullest = std::max(fullest, m.ring());
               });
    EXPECT_EQ(opened, 0) << shortHold << " s held";
    EXPECT_NEAR(fullest, shortHold / 3.0, 1e-6) << "the ring shows the time held, in the frame past it as well";

    // A queued press starts with the next frame, so the three seconds are measured from that
    // frame's time and not from the current one.
    const double start = m.world.nextFrameTime();
    m.press(3.0);
    double openedAt = -1.0;
    m.runUntil([] { return false; }, 4.0,
               [&] {
                   // A second opening replaces the time with 1e9, so the single comparison below
                   // fails for no opening (-1), a wrong frame, or more than one opening.
                   if (m.world.takeParentsPageRequest()) openedAt = openedAt < 0.0 ? m.world.time() : 1e9;
               });
    EXPECT_NEAR(openedAt, start + 3.0, 1e-9) << "once, in the frame that reaches three seconds";
}

INSTANTIATE_TEST_SUITE_P(Rates, ParentGateRate, ::testing::Values(10, 24, 30, 60, 144, 1000));

struct LeaveCase {
    const char* name;
    InputEvent::Kind kind;
    float x, y;  // a second into the hold
    bool opens;
};

// GoogleTest finds this overload by argument lookup and prints a failing case by its name instead
// of its raw bytes.
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class ParentGateLeave : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(ParentGateLeave, AHoldEndsWhenItsFingerLeavesTheButton) {
    const LeaveCase c = GetParam();
    Menu m;
    m.press(10.0);
    EXPECT_EQ(m.run(1.0), 0);
    // The event carries a point and no object path, so what lies under the finger has to be found
    // from the coordinates.
    m.world.queueInput({c.kind, {}, c.x, c.y, "test"});
    // This run ends 4 s into a 10 s hold: late enough for an undisturbed press to have opened the
    // gate, and too early for the press to have lifted by itself. An empty ring therefore means
    // the event ended the hold.
    EXPECT_EQ(m.run(3.0), c.opens ? 1 : 0);
    if (!c.opens) {
        EXPECT_EQ(m.ring(), 0.0f);
    }
    EXPECT_EQ(m.world.sceneName(), "Main Menu");
    EXPECT_TRUE(m.errors.empty()) << m.errors.front();
}

// The Move cases shift the finger that is already down, while the TapAt cases are new presses
// elsewhere. Only the first point is still on the button, so only that hold goes on to open the
// gate.
INSTANTIATE_TEST_SUITE_P(
    Fingers, ParentGateLeave,
    ::testing::Values(LeaveCase{"SlidOnTheButton", InputEvent::Kind::Move, 1215, 100, true},
                      LeaveCase{"SlidToTheMiddleOfTheStage", InputEvent::Kind::Move, 640, 360, false},
                      LeaveCase{"SlidOntoTheTitle", InputEvent::Kind::Move, 640, 140, false},
                      LeaveCase{"SlidOffTheStage", InputEvent::Kind::Move, 1400, -60, false},
                      LeaveCase{"ATapOnNothing", InputEvent::Kind::TapAt, 640, 360, false},
                      LeaveCase{"ATapOnAPictureWithoutAButton", InputEvent::Kind::TapAt, 640, 140, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the simulator on the bundled content; returns the exit code and fills the outputs.
int simulate(const std::vector<std::string>& extra, std::string& out, std::string& err) {
    std::vector<std::string> args = {"simulate", "--content", LL_CONTENT};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream o, e;
    // The command line runs inside the test process and writes to string streams. Both outputs are
    // replaced on each call, so callers can reuse the same strings.
    const int code = runCli(args, o, e);
    out = o.str();
    err = e.str();
    return code;
}

// The folder's name comes from the process id, so test processes running side by side don't share
// one. Two instances alive at once in the same process would, and the second would wipe the first
// one's files; keep one per test.
class TempFolder {
public:
    TempFolder() : path_(fs::temp_directory_path() / ("ll-parents-" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string write(const std::string& name, const std::string& text) const {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is returned. Binary mode keeps the bytes as given.
        std::ofstream(path_ / name, std::ios::binary) << text;
        return (path_ / name).string();
    }
    // Creates nothing, which lets tests name a file that doesn't exist yet.
    std::string path(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// A file that can't be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ParentGate, TheSimulatorTracesTheGateOpeningAfterAHold) {
    TempFolder dir;
    // The first hold is too short at 2.9 s; the second starts at 8 s and reaches three seconds at
    // 11 s, which is frame 11 * 60 = 660. The short name and the full path both reach the same
    // button.
    const std::string script = dir.write("s.txt", "at 4 hold Parents 2.9\nat 8 hold Menu/Parents 3\n");
    std::string out, err;
    ASSERT_EQ(simulate({"--script", script, "--until", "12"}, out, err), 0) << err;
    EXPECT_NE(out.find(R"({"t":4.000,"frame":240,"ev":"tap","obj":"Menu/Parents","ok":true})"), std::string::npos);
    std::vector<std::string> gates;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.find(R"("ev":"parents")") != std::string::npos) gates.push_back(line);
    EXPECT_EQ(gates, std::vector<std::string>{R"({"t":11.000,"frame":660,"ev":"parents"})"});
}

struct ScriptedHold {
    const char* name;
    // Kept as text because it is handed on as a command line argument.
    const char* fps;
    const char* script;
    std::vector<std::string> opened;  // the trace's "parents" lines
};

void PrintTo(const ScriptedHold& c, std::ostream* os) { *os << c.name; }

class ParentGateScript : public ::testing::TestWithParam<ScriptedHold> {};

TEST_P(ParentGateScript, TheSimulatorOpensTheGateOnlyForAPressHeldOnIt) {
    const ScriptedHold& c = GetParam();
    TempFolder dir;
    const std::string script = dir.write("s.txt", c.script);
    std::string out, err;
    ASSERT_EQ(simulate({"--fps", c.fps, "--script", script, "--until", "12"}, out, err), 0) << err;
    std::vector<std::string> gates;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.find(R"("ev":"parents")") != std::string::npos) gates.push_back(line);
    EXPECT_EQ(gates, c.opened);
}

// At 11 frames a second the hold from 4 s lifts at 6.95 s, between frame 76 (6.909 s) and frame 77
// (7.0 s); the one from 8 s opens in frame 121. In the other cases the 10 s hold outlasts the 12 s
// run, so only the move or the tap can end it. Moving on the button doesn't restart the count: 4 +
// 3 = 7 s, frame 420.
INSTANTIATE_TEST_SUITE_P(Scripts, ParentGateScript,
                         ::testing::Values(
                             // At the lowest rate the frame after a 2.95 s hold is past 3 s: the lift came first.
                             ScriptedHold{"ShortAtTheLowestRate",
                                          "11",
                                          "at 4 hold Parents 2.95\nat 8 hold Parents 3\n",
                                          {R"({"t":11.000,"frame":121,"ev":"parents"})"}},
                             ScriptedHold{"MovedOnTheButton",
                                          "60",
                                          "at 4 hold Parents 10\nat 5 move 1215 100\n",
                                          {R"({"t":7.000,"frame":420,"ev":"parents"})"}},
                             ScriptedHold{"SlidToTheMiddle", "60", "at 4 hold Parents 10\nat 5 move 640 360\n", {}},
                             ScriptedHold{"SlidOffTheStage", "30", "at 4 hold Parents 10\nat 5 move 1300 84\n", {}},
                             ScriptedHold{"ATapAtNothing", "60", "at 4 hold Parents 10\nat 5 tap-at 640 360\n", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The back key in the menu with and without "stay in the app", and with every record the simulator
// may find (none, missing, corrupt): only a usable record that sets it keeps the app running.
struct StayCase {
    const char* name;
    const char* record;  // null: no --settings
    bool quits;
};

class StayInApp : public ::testing::TestWithParam<StayCase> {};

TEST_P(StayInApp, DecidesWhetherTheMenusBackKeyQuits) {
    TempFolder dir;
    // The second press tells whether the app is still running: it is traced at 2 s, frame 120,
    // only if the first one didn't quit.
    const std::string script = dir.write("s.txt", "at 1 back\nat 2 back\n");
    std::vector<std::string> args = {"--script", script, "--until", "3"};
    if (GetParam().record) args.insert(args.end(), {"--settings", dir.write("settings.json", GetParam().record)});
    std::string out, err;
    ASSERT_EQ(simulate(args, out, err), 0) << err;
    EXPECT_EQ(out.find(R"("ev":"quit")") != std::string::npos, GetParam().quits);
    EXPECT_EQ(out.find(R"("t":2.000,"frame":120,"ev":"back")") != std::string::npos, !GetParam().quits);
}

// A truncated record or one of version 0 counts as the defaults, so the back key quits, and the
// simulator still exits with 0. Version 1.0 is taken as 1, and a newer version's setting is still
// honoured.
INSTANTIATE_TEST_SUITE_P(
    Records, StayInApp,
    ::testing::Values(StayCase{"NoRecord", nullptr, true}, StayCase{"Defaults", "{\"version\": 1}", true},
                      StayCase{"Stay", "{\"version\": 1, \"stayInApp\": true}", false},
                      StayCase{"Corrupt", "{\"version\": 1, \"stayInApp\": tr", true},
                      StayCase{"OldVersion", "{\"version\": 0, \"stayInApp\": true}", true},
                      StayCase{"VersionWrittenAsAFraction", "{\"version\": 1.0, \"stayInApp\": true}", false},
                      StayCase{"NewerVersion", "{\"version\": 3, \"stayInApp\": true}", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFile, WithTheDefaultsTheTraceIsTheSameBytesAsWithout) {
    TempFolder dir;
    const std::string script = dir.write("s.txt", "at 4 tap Menu/Canvas/ABC\nat 6 tap Play\nat 20 back\nat 22 back\n");
    std::string plain, withRecord, err;
    ASSERT_EQ(simulate({"--script", script}, plain, err), 0) << err;
    const std::string record = dir.write("settings.json", writeSettings(Settings{}));
    ASSERT_EQ(simulate({"--script", script, "--settings", record}, withRecord, err), 0) << err;
    EXPECT_EQ(withRecord, plain);
}

TEST(SettingsFile, SavingKeepsWhatTheRecordHeldAndMakesAMissingOne) {
    TempFolder dir;
    Settings s;
    // These values differ from the defaults, so a save that dropped one of them would fail the
    // comparison below.
    s.musicVolume = 0.25;
    s.stayInApp = true;
    s.played()["ABC Level"] = {2, {{"A", 1}}};
    const std::string record = dir.write("kept.json", writeSettings(s));
    std::string out, err;
    ASSERT_EQ(simulate({"--until", "1", "--settings", record, "--save-settings"}, out, err), 0) << err;
    EXPECT_EQ(parseSettings(read(record)), s);

    const std::string fresh = dir.path("fresh.json");
    ASSERT_EQ(simulate({"--until", "1", "--settings", fresh, "--save-settings"}, out, err), 0) << err;
    EXPECT_EQ(err, "") << "a missing record is the defaults, without a complaint";
    EXPECT_EQ(read(fresh), writeSettings(Settings{}));
    ASSERT_EQ(simulate({"--until", "1", "--settings", dir.path("never.json")}, out, err), 0) << err;
    EXPECT_FALSE(fs::exists(dir.path("never.json"))) << "only --save-settings writes";
}

TEST(SettingsFile, TheUserRecordLivesInTheConfigurationFolder) {
    TempFolder dir;
    const std::string config = dir.path("config");
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::string out, err;
    const int code = simulate({"--until", "1", "--user-settings", "--save-settings"}, out, err);
    ::unsetenv("XDG_CONFIG_HOME");
    // Checked only after the variable has been unset: a failed ASSERT returns from the test at
    // once and would leave the setting in place for later tests.
    ASSERT_EQ(code, 0) << err;
    // The test never creates the configuration folder, so saving has to make the missing
    // directories as well.
    EXPECT_EQ(read(config + "/littlelessons/settings.json"), writeSettings(Settings{}));
    // With neither `--settings` nor `--user-settings` there is no record to write to, and the
    // command is refused with exit code 2.
    EXPECT_EQ(simulate({"--until", "1", "--save-settings"}, out, err), 2);
    EXPECT_NE(err.find("--save-settings needs the record it writes back"), std::string::npos) << err;
}

}  // namespace
}  // namespace ll

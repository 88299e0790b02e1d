// The settings record on disk as the simulator reads and writes it (--settings, --save-settings):
// a record it cannot use is kept aside and said, never written over; a newer app's record is never
// written over; a save is whole even when two run at once, and follows the record's link but no
// other.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Cli.h"
#include "settings/Settings.h"

// POSIX leaves it to the program to declare this variable. It is passed to posix_spawn so that a
// child process gets the environment of the test.
extern char** environ;

namespace ll {
namespace {

namespace fs = std::filesystem;

// The exit code of one run and all it wrote to its two output streams.
struct SimRun {
    int code;
    std::string out;
    std::string err;
};

// Calls runCli inside the test process with string streams in place of stdout and stderr, so
// messages can be searched. The extra arguments follow the fixed ones, and a script's inputs must
// come before the end at 1 second, as the one at 0.5 does.
SimRun simulate(std::vector<std::string> extra) {
    std::vector<std::string> args = {"simulate", "--content", LL_CONTENT, "--until", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    const int code = runCli(args, out, err);
    return {code, out.str(), err.str()};
}

// A scratch folder that lives as long as the object. The process id keeps test programs running
// side by side apart, and the test's name keeps the tests within one program apart. It must be
// created inside a running test, since current_test_info() is null elsewhere.
class Folder {
public:
    Folder()
        : path_(fs::temp_directory_path() / ("ll-settings-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // Clears what an earlier process with the same id may have left. The name of a
        // parameterised test contains a slash, so more than one level of folder may have to be
        // created.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() {
        // The error_code overloads keep the destructor from throwing, for example when a test
        // leaves no settings.json whose permissions could be changed.
        std::error_code ec;
        fs::permissions(path_ / "settings.json", fs::perms::owner_all, ec);
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }
    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        // A directory iterator gives its entries in no set order, so they are sorted before being
        // compared with a fixed list.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    fs::path path_;
};

// Replaces the whole content of the file. The stream is a temporary, so it is flushed and closed
// by the end of the statement, and the next step sees all the bytes. Binary mode keeps line
// endings as given.
void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
// Gives an empty string for a file that cannot be opened, so a missing file shows up as a failed
// comparison and not as an exception.
std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
bool isRoot() { return ::geteuid() == 0; }

// A record that is there but cannot be used: each is kept aside to the byte before the record of
// the run is saved in its place, and both are said on stderr.
struct Unusable {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // characters GoogleTest accepts there.
    const char* name;
    // Puts the case at the given path. It is a function because a FIFO or a file without
    // permissions cannot be described by text alone.
    std::function<void(const fs::path&)> make;
    bool needsPermissions = false;  // the case relies on file permissions, which root passes by
};
// GoogleTest finds this by argument lookup and prints the case by its name instead of dumping its
// bytes.
void PrintTo(const Unusable& c, std::ostream* os) { *os << c.name; }

class UnusableRecordFile : public ::testing::TestWithParam<Unusable> {};

// Notes the size and bytes of the record before the run, then looks for them under the .bad name
// afterwards and expects a fresh default record in the old place.
TEST_P(UnusableRecordFile, IsKeptAsideAndSaidNeverWrittenOver) {
    if (GetParam().needsPermissions && isRoot()) GTEST_SKIP() << "root reads any file";
    Folder dir;
    const fs::path record = dir / "settings.json";
    GetParam().make(record);
    // Asked first because a FIFO must not be opened here: reading one blocks until somebody writes
    // to it.
    const bool regular = fs::is_regular_file(record);
    const auto size = regular ? fs::file_size(record) : 0;
    std::string before;
    // Content is compared only below 1 MiB (1048576 bytes); for a larger record the size alone has
    // to match.
    if (regular && size < (1u << 20)) {
        const auto perms = fs::status(record).permissions();
        // Lets the test read the Unreadable case too. The old permissions are put back afterwards,
        // so the run meets the record as the case made it.
        fs::permissions(record, perms | fs::perms::owner_read);
        before = read(record);
        fs::permissions(record, perms);
    }

    const SimRun run = simulate({"--settings", record.string(), "--save-settings"});
    // Setting an unusable record aside is not a failure: the save goes through and the code is 0.
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find(record.string() + ": the settings cannot be used ("), std::string::npos) << run.err;
    const fs::path aside = dir / "settings.json.bad";
    EXPECT_NE(run.err.find("kept as " + aside.string()), std::string::npos) << run.err;
    // The kept file may still have the permissions of the original, which are none at all in the
    // Unreadable case, so it is opened up before its bytes are read.
    fs::permissions(aside, fs::perms::owner_all);
    if (regular) {
        EXPECT_EQ(fs::file_size(aside), size);
        if (size < (1u << 20)) {
            EXPECT_EQ(read(aside), before);
        }
    } else {
        // The FIFO itself must have been kept. Looking at its type does not open it, so this
        // cannot block.
        EXPECT_EQ(fs::symlink_status(aside).type(), fs::file_type::fifo);
    }
    const SettingsRecord now = readSettingsRecord(read(record));
    EXPECT_EQ(now.kind, RecordKind::Usable) << now.problem;
    EXPECT_EQ(now.settings, Settings{});
}

// A sound record that several cases damage or reuse. Its first 40 characters end just after the
// colon of "played", which makes the CutShort case stop where a value is due.
const std::string kRecord =
    R"({"version": 1, "music": false, "played": {"ABC Level": {"rounds": 2, "boxes": {"A": 3}}}})";
// Makes a case that writes a fixed text. The text is captured by value, as the function runs long
// after the argument is gone.
auto text(std::string t) {
    return [t](const fs::path& f) { write(f, t); };
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableRecordFile,
    ::testing::Values(Unusable{"KeyGivenTwice", text(R"({"version": 1, "music": false, "music": true})")},
                      Unusable{"Comment", text("{\"version\": 1, /* by hand */ \"music\": false}")},
                      Unusable{"CutShort", text(kRecord.substr(0, 40))},
                      Unusable{"BadUtf8", text("{\"version\": 1, \"played\": {\"\xE9t\xE9\": {\"rounds\": 1}}}")},
                      Unusable{"LoneSurrogate", text(R"({"version": 1, "played": {"\udc00": {"rounds": 1}}})")},
                      Unusable{"NotAnObject", text("[\"version\", 1]")},
                      Unusable{"NoVersion", text(R"({"music": false})")},
                      Unusable{"OldVersion", text(R"({"version": 0, "music": false})")},
                      Unusable{"VersionAsText", text(R"({"version": "1", "music": false})")},
                      Unusable{"FractionalVersion", text(R"({"version": 1.5, "music": false})")},
                      Unusable{"TextAfterTheRecord", text(kRecord + "\n{}")},
                      Unusable{"OverTheLargestRecord",
                               [](const fs::path& f) {
                                   write(f, "{\"version\": 1, \"x\": \"");
                                   // Growing the file fills it with zero bytes up to one byte past
                                   // the limit, without building a text of that size in memory.
                                   fs::resize_file(f, Settings::kMaxRecordBytes + 1);
                               }},
                      Unusable{"AFifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
                      Unusable{"Unreadable",
                               [](const fs::path& f) {
                                   write(f, kRecord);
                                   // Comes after the write, which needs the permission taken away
                                   // here.
                                   fs::permissions(f, fs::perms::none);
                               },
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsRecordFile, AnotherUnusableRecordIsKeptUnderANewNameAndTheFirstStays) {
    Folder dir;
    const fs::path record = dir / "settings.json";
    // The .bad name is taken before the run, so the second record has to go to .bad.2.
    write(dir / "settings.json.bad", "the first");
    write(record, "the second");
    ASSERT_EQ(simulate({"--settings", record.string(), "--save-settings"}).code, 0);
    EXPECT_EQ(read(dir / "settings.json.bad"), "the first");
    EXPECT_EQ(read(dir / "settings.json.bad.2"), "the second");
}

TEST(SettingsRecordFile, ANumberPastRangeDropsOnlyItsFieldAndTheRestIsKept) {
    Folder dir;
    const fs::path record = dir / "settings.json";
    // 1e309 is beyond the largest double, about 1.8e308. The two fields that hold it are dropped,
    // while 1.0 passes as version 1 and box B keeps its 2.
    write(record, R"({"version": 1.0, "music": false, "voiceVolume": 1e309, "played": {"ABC Level": {"rounds": 2,
                      "boxes": {"A": 1e309, "B": 2}}}})");
    const SimRun run = simulate({"--settings", record.string(), "--save-settings"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(
        run.err.find("settings partly unused (voiceVolume is out of range; played/ABC Level/boxes/A is out of range)"),
        std::string::npos)
        << run.err;
    Settings expected;
    expected.music = false;
    expected.played()["ABC Level"] = {2, {{"B", 2}}};
    // The file is rewritten in the form writeSettings gives today, so it is compared with that and
    // not with the text put in.
    EXPECT_EQ(read(record), writeSettings(expected));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"settings.json"}) << "nothing kept aside, nothing left behind";
}

TEST(SettingsRecordFile, ANewerAppsRecordIsUsedForWhatThisAppKnowsAndNeverWrittenOver) {
    Folder dir;
    const fs::path record = dir / "settings.json";
    const std::string newer = R"({"version": 3, "stayInApp": true, "children": [{"name": "Ada"}]})";
    write(record, newer);
    fs::path script = dir / "s.txt";
    // Without stayInApp this back input would end the app with a quit event. That event's absence
    // below shows that the setting was taken from the newer record.
    write(script, "at 0.5 back\n");
    const SimRun run = simulate({"--settings", record.string(), "--save-settings", "--script", script.string()});
    // A save that was asked for and refused makes the run fail, even though the settings were read
    // and used.
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out.find(R"("ev":"quit")"), std::string::npos) << "its stayInApp is used";
    EXPECT_NE(run.err.find(record.string() + ": a newer version of the app wrote these settings"), std::string::npos);
    EXPECT_NE(run.err.find("settings not saved: a newer version of the app wrote the record there"), std::string::npos)
        << run.err;
    EXPECT_EQ(read(record), newer);
    // No .bad file either: a newer record is left in its place, not treated as damaged.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"s.txt", "settings.json"}));
}

TEST(SettingsRecordFile, ARecordThatCannotBeKeptAsideIsNotReplaced) {
    Folder dir;
    const fs::path record = dir / "settings.json";
    fs::create_directory(record);  // a folder cannot take a second name, nor be read to be copied
    write(record / "inside", "kept");
    const SimRun run = simulate({"--settings", record.string(), "--save-settings"});
    // Unlike the cases where the old record could be moved aside, this run ends with an error,
    // because nothing was saved.
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("settings not saved: the record there cannot be used and cannot keep it aside"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(read(record / "inside"), "kept");
}

// A record that is a link is saved at the link's target (through a chain of links, relative or
// not, and to a target that does not exist yet); the links stay links.
TEST(SettingsRecordFile, ALinkedRecordIsSavedAtItsTarget) {
    Folder dir;
    fs::create_directory(dir / "real");
    Settings s;
    // Differs from the default volume, so the comparison after the run also shows that the record
    // was read through both links and not replaced by defaults.
    s.musicVolume = 0.5;
    write(dir / "real" / "record.json", writeSettings(s));
    // This link is relative and counts from the folder that holds it, whereas the next one has an
    // absolute path; the save has to resolve both kinds in one chain.
    fs::create_symlink("real/record.json", dir / "hop");
    fs::create_symlink(dir / "hop", dir / "settings.json");
    ASSERT_EQ(simulate({"--settings", (dir / "settings.json").string(), "--save-settings"}).code, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "settings.json"));
    EXPECT_TRUE(fs::is_symlink(dir / "hop"));
    EXPECT_EQ(read(dir / "real" / "record.json"), writeSettings(s));
    EXPECT_EQ(fs::read_symlink(dir / "hop"), "real/record.json");

    // The folder real exists but later.json does not, so the run starts from the defaults and must
    // create the file behind the link.
    fs::create_symlink("real/later.json", dir / "later.json");
    ASSERT_EQ(simulate({"--settings", (dir / "later.json").string(), "--save-settings"}).code, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "later.json"));
    EXPECT_EQ(read(dir / "real" / "later.json"), writeSettings(Settings{}));
}

// Links planted where a save might write first lead nowhere: the record is written under a name
// no one could know, and nothing but the record is left.
TEST(SettingsRecordFile, APlantedLinkBesideTheRecordIsNeverFollowed) {
    Folder dir;
    write(dir / "victim", "not to be touched");
    write(dir / "settings.json", writeSettings(Settings{}));
    // Each link leads to the victim file, so a save that opened one of these names for writing
    // would change its content.
    for (const char* name : {"settings.json.new", "settings.json.tmp", ".settings.json.new", "settings.json.bad"})
        fs::create_symlink(dir / "victim", dir / name);
    const SimRun run = simulate({"--settings", (dir / "settings.json").string(), "--save-settings"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(read(dir / "victim"), "not to be touched");
    EXPECT_FALSE(fs::is_symlink(dir / "settings.json"));
    EXPECT_EQ(read(dir / "settings.json"), writeSettings(Settings{}));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{".settings.json.new", "settings.json", "settings.json.bad",
                                                     "settings.json.new", "settings.json.tmp", "victim"}));
}

// Starts args[0], a path that is not looked up in PATH, with its output discarded. Returns the
// process id or -1; each id must go to exitCode once, which waits for the child and reaps it.
pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // posix_spawn wants pointers to non-const char but does not change the strings. They belong to
    // args, which outlives the call, and the list has to end with a null pointer.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // The result is an error number, 0 for success; errno is not how this call reports failure.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Blocks until the child ends. A child killed by a signal gives -1, which no normal exit code from
// 0 to 255 can equal.
int exitCode(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Two processes save the same record at once, again and again: one plays a round of the game (its
// record is longer), the other does nothing. Whichever rename comes last wins, whole; the record is
// never a mixture, and no file of either is left behind.
TEST(SettingsRecordFile, TwoSavesAtOnceLeaveOneWholeRecord) {
    Folder dir;
    const fs::path record = dir / "settings.json";
    write(dir / "round.txt", "at 0.5 tap Level/Canvas/Play/Find\nat 2 tap Level/Canvas/Models/Heart\n");
    Settings filler;
    // Makes the record long, so that a mixture of two writes would have room to show: 3000 entries
    // of about 33 bytes come to roughly 98 kB. The counts stay within 0 to 3, the range the reader
    // keeps unchanged.
    for (int i = 0; i < 3000; ++i)
        filler.played()["Filler"].boxes["A rather long item name " + std::to_string(i)] = i % 4;
    const std::string start = writeSettings(filler);
    const std::vector<std::string> common = {LL_CLI,           "simulate",     "--content",  LL_FIXTURES "/game",
                                             "--start",        "Shapes level", "--settings", record.string(),
                                             "--save-settings"};
    // Copies the common arguments, so the two command lines do not affect each other.
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = common;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    const auto playing = with({"--script", (dir / "round.txt").string(), "--until", "3"});
    const auto idle = with({"--until", "0.1"});
    int longer = 0, shorter = 0;
    for (int pair = 0; pair < 40; ++pair) {
        // Each pair starts from the same record, so what is found afterwards comes from this pair
        // alone. The overlap depends on timing, hence the many rounds.
        write(record, start);
        // Both are started before either is waited for; otherwise they would run one after the
        // other.
        const pid_t a = spawn(playing), b = spawn(idle);
        // Checked before waiting, since waitpid takes -1 to mean any child.
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        EXPECT_EQ(exitCode(a), 0);
        EXPECT_EQ(exitCode(b), 0);
        const std::string after = read(record);
        const SettingsRecord r = readSettingsRecord(after);
        ASSERT_EQ(r.kind, RecordKind::Usable) << "pair " << pair << ": " << r.problem;
        ASSERT_EQ(r.problem, "");
        EXPECT_EQ(r.settings.played().at("Filler"), filler.played().at("Filler"));
        (r.settings.played().count("Shapes level") ? longer : shorter) += 1;
        ASSERT_EQ(dir.names(), (std::vector<std::string>{"round.txt", "settings.json"})) << "pair " << pair;
    }
    // Only the sum is checked. Which process renames last is up to the scheduler, so either count
    // may be 0.
    EXPECT_EQ(longer + shorter, 40);
}

}  // namespace
}  // namespace ll

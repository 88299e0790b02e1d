// Files that are not what a reader expects: a FIFO (which would block), a device that never ends, a
// link that leads out of the content folder, a file too large, an Ogg Vorbis file cut short. Every
// reader of the app refuses them with one line that names the file, and never hangs or reads on.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "content/AudioIndex.h"
#include "content/ContentFile.h"
#include "content/SceneLoader.h"
#include "support/CliRun.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScene = R"({"scene": "Main Menu", "objects": [{"name": "Root"}]})";

// A content folder of one good scene (scenes/menu.json), removed at the end; `outside` is a file
// beside it.
class BadFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root =
            fs::temp_directory_path() / ("ll-badfiles-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(root);
        content = root / "content";
        fs::create_directories(content / "scenes");
        fs::create_directories(content / "audio");
        write(content / "scenes/menu.json", kScene);
        outside = root / "secret.json";
        write(outside, R"({"scene": "Secret", "objects": [{"name": "password-123"}]})");
    }
    void TearDown() override { fs::remove_all(root); }

    static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static void fifo(const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }
    CliRun check() { return cli({"check", "--content", content.string()}); }

    fs::path root, content, outside;
};

TEST_F(BadFiles, ASceneFileThatIsNoRegularFileOrLeadsOutIsRefusedByName) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& file, const fs::path& outside);
        const char* fault;
    };
    const Case cases[] = {
        {"Fifo", [](const fs::path& f, const fs::path&) { fifo(f); }, "scenes/x.json: (file): is not a regular file"},
        {"EndlessDevice", [](const fs::path& f, const fs::path&) { fs::create_symlink("/dev/zero", f); },
         "scenes/x.json: (file): leads outside the content folder"},
        {"LinkLeadingOut", [](const fs::path& f, const fs::path& o) { fs::create_symlink(o, f); },
         "scenes/x.json: (file): leads outside the content folder"},
        {"TooLarge",
         [](const fs::path& f, const fs::path&) { fs::resize_file((write(f, ""), f), kMaxSceneFileBytes + 1); },
         "scenes/x.json: (file): is larger than 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = content / "scenes/x.json";
        fs::remove(file);
        c.make(file, outside);
        const CliRun r = check();
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, std::string(c.fault) + "\n");
        EXPECT_EQ(r.out.find("password"), std::string::npos) << "the file outside was read";
    }
}

TEST_F(BadFiles, ALinkInsideTheFolderIsReadLikeItsFile) {
    fs::create_symlink("menu.json", content / "scenes/alias.json");
    write(content / "scenes/menu.json", R"({"scene": "Main Menu", "objects": []})");
    const CliRun r = check();
    EXPECT_NE(r.out.find("scenes/menu.json: /scene: the scene name 'Main Menu' is taken by scenes/alias.json"),
              std::string::npos)
        << r.out;
}

TEST_F(BadFiles, AScriptOrAnIndexThatIsNoRegularFileIsRefused) {
    fifo(root / "script.fifo");
    const CliRun fromFifo =
        cli({"simulate", "--content", content.string(), "--script", (root / "script.fifo").string()});
    EXPECT_EQ(fromFifo.code, 2);
    EXPECT_NE(fromFifo.err.find("script.fifo: the script is not a regular file"), std::string::npos) << fromFifo.err;
    const CliRun fromDevice = cli({"simulate", "--content", content.string(), "--script", "/dev/zero"});
    EXPECT_EQ(fromDevice.code, 2);
    EXPECT_NE(fromDevice.err.find("/dev/zero: the script is not a regular file"), std::string::npos) << fromDevice.err;

    fifo(content / kAudioIndexFile);
    const CliRun r = check();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "audio/index.json: (file): is not a regular file\n");
}

// The bundler refuses a sound that leads out of the folder; check does too when the index names it.
TEST_F(BadFiles, AnIndexedSoundThatLeadsOutOfTheFolderIsAFaultOfCheck) {
    fs::create_symlink(outside, content / "audio/out.wav");
    write(content / kAudioIndexFile, R"({"audio/out.wav": {"frames": 1, "sampleRate": 8000, "channels": 1}})");
    const CliRun r = check();
    EXPECT_EQ(r.out, "audio/index.json: audio/out.wav: leads outside the content folder\n");
}

// A FIFO that the audio index names as a sound: check compares the index with the file, and refuses
// it by name instead of waiting for a writer (should it wait, writers come after a minute, so that
// the test ends and fails). The scene loader refuses such an asset already.
TEST_F(BadFiles, AnIndexedSoundThatIsAFifoIsRefusedByName) {
    fifo(content / "audio/a.ogg");
    write(content / kAudioIndexFile, R"({"audio/a.ogg": {"frames": 8000, "sampleRate": 8000, "channels": 1}})");
    auto run = std::async(std::launch::async, [&] { return check(); });
    if (run.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        ADD_FAILURE() << "check waits on the FIFO";
        // Each writer that comes and goes ends one wait (an open, or a read, of the FIFO).
        do {
            const int writer = ::open((content / "audio/a.ogg").c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        } while (run.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
    }
    const CliRun r = run.get();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "audio/index.json: audio/a.ogg: cannot read audio: is not a regular file\n");
}

TEST(ContentFile, ReadsARegularFileUpToItsLimit) {
    const fs::path file = fs::temp_directory_path() / ("ll-contentfile-" + std::to_string(getpid()));
    std::ofstream(file, std::ios::binary) << "twelve bytes";
    std::string why;
    EXPECT_EQ(readRegularFile(file, 12, why).value_or("?"), "twelve bytes");
    EXPECT_FALSE(readRegularFile(file, 11, why));
    EXPECT_EQ(why, "is larger than 11 bytes");
    EXPECT_FALSE(readRegularFile(fs::temp_directory_path(), 1 << 20, why));
    EXPECT_EQ(why, "is not a regular file");
    fs::remove(file);
}

TEST_F(BadFiles, IndexFaultsArePrintedOnce) {
    write(content / kAudioIndexFile, R"({"audio/a.ogg": {"frames": 0, "sampleRate": 8000, "channels": 1}})");
    const CliRun r = check();
    EXPECT_EQ(r.out, "audio/index.json: /audio/a.ogg/frames: must be a whole number of at least 1\n");
}

// An Ogg Vorbis file cut in half still decodes, but libsndfile cannot tell its length; taken as it
// comes, the clip would last millions of years.
TEST_F(BadFiles, AnOggFileCutShortIsRefusedByTheLoaderTheIndexAndCheck) {
    fs::path whole;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(LL_CONTENT) / "audio"))
        if (e.path().extension() == ".ogg") {
            whole = e.path();
            break;
        }
    if (whole.empty()) GTEST_SKIP() << "the content has no Ogg file";
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    write(content / "audio/cut.ogg", bytes.substr(0, bytes.size() / 2));

    std::string why;
    EXPECT_FALSE(readAudioIndexEntry(content / "audio/cut.ogg", why));
    EXPECT_EQ(why, "its length is unknown (the file is cut short or damaged)");

    write(content / "scenes/menu.json",
          R"({"scene": "Main Menu", "clips": {"c": {"file": "audio/cut.ogg"}}, "objects": [{"name": "Root"}]})");
    CliRun r = check();
    EXPECT_EQ(r.out, "scenes/menu.json: /clips/c/file: cannot read audio 'audio/cut.ogg': its length is unknown (the "
                     "file is cut short or damaged)\n");

    // Cut inside its headers, the file does not open at all (and libvorbis leaks on the way).
    write(content / "audio/cut.ogg", bytes.substr(0, 200));
    r = check();
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("scenes/menu.json: /clips/c/file: cannot read audio 'audio/cut.ogg': "), std::string::npos);

    // An index written before the file was cut lets the scene load: check compares it with the file.
    write(content / "audio/cut.ogg", bytes.substr(0, bytes.size() / 2));
    write(content / kAudioIndexFile, R"({"audio/cut.ogg": {"frames": 145845, "sampleRate": 22050, "channels": 1}})");
    r = check();
    EXPECT_EQ(r.out, "audio/index.json: audio/cut.ogg: cannot read audio: its length is unknown (the file is cut "
                     "short or damaged)\n");

    // The mix of a run that plays it reports it rather than making room for millions of years.
    write(content / "scenes/menu.json", R"({"scene": "Main Menu", "clips": {"c": {"file": "audio/cut.ogg"}},
        "objects": [{"name": "Root", "components": [{"type": "AudioSource", "clip": "c", "enabled": true}]}]})");
    r = cli({"simulate", "--content", content.string(), "--until", "0.5", "--trace", (root / "t.jsonl").string(),
             "--audio", (root / "mix.wav").string()});
    EXPECT_NE(r.err.find("audio/cut.ogg: its length is unknown (the file is cut short or damaged)"), std::string::npos)
        << r.err;
}

// The first bytes of a PNG file of the given size: enough for its header, not for its pixels.
std::string pngHeader(std::uint32_t width, std::uint32_t height) {
    std::string h("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) h += static_cast<char>((v >> shift) & 0xff);
    return h + std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
}

TEST_F(BadFiles, CheckRefusesPicturesThatDoNotDecodeOrAreTooLarge) {
    fs::path good;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(LL_CONTENT) / "pictures"))
        if (e.path().extension() == ".png") {
            good = e.path();
            break;
        }
    if (good.empty()) GTEST_SKIP() << "the content has no pictures";
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* name;
        std::string bytes;
        std::string fault;  // empty: the picture is sound
    };
    const Case cases[] = {
        {"Sound", bytes, ""},
        {"Empty", "", "is not a PNG file"},
        {"CutShort", bytes.substr(0, bytes.size() / 2), "does not decode as a PNG file"},
        {"RandomBytes", std::string(300, '\x5a'), "is not a PNG file"},
        {"Jpeg", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20) + std::string(40, '\0'),
         "is not a PNG file"},
        {"Huge", pngHeader(30000, 30000), "is 30000x30000 pixels, more than 4096 on a side"},
        {"NoPixels", pngHeader(0, 0), "is a picture of no pixels"},
    };
    fs::create_directories(content / "pictures");
    write(content / "scenes/menu.json", R"({"scene": "Main Menu", "objects": [{"name": "Root", "components": [
        {"type": "Picture", "file": "pictures/p.png", "size": 100}]}]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(content / "pictures/p.png", c.bytes);
        const CliRun r = check();
        EXPECT_EQ(r.code, c.fault.empty() ? 0 : 1);
        if (!c.fault.empty()) {
            EXPECT_EQ(r.out, "pictures/p.png: (file): " + c.fault + "\n");
        }
    }
}

}  // namespace
}  // namespace ll

/*
 * Runs the render and simulate commands inside the test process and checks what they leave behind:
 * the exit code, the two output texts, and the PNG and WAV files. Each test hands an argument list
 * to a helper that collects both texts in string streams, then reads results back from a scratch
 * folder made before the test and deleted after it. Most input comes from a demo content folder;
 * one test builds its own content around a damaged copy of a demo picture. Bad options must end in
 * exit code 2, while a picture that cannot be drawn leaves the code at 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <sndfile.h>

#include "CairoRenderer.h"
#include "Cli.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

const std::string kDemo = std::string(LL_FIXTURES) + "/demo";

struct CliRun {
    int code;
    std::string out, err;
};
CliRun cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = runCli(args, out, err);
    return {code, out.str(), err.str()};
}

class RenderCli : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        // Tests within one process share the name, so each starts by deleting whatever is there.
        dir = fs::temp_directory_path() / ("ll-render-cli-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(RenderCli, RenderWritesOneFrameOfASceneAtATime) {
    const CliRun run = cli({"render", "--content", kDemo, "--scene", "Demo Pictures", "--at", "0.5", "--size",
                            "320x240", "--out", path("demo.png")});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, path("demo.png") + ": 'Demo Pictures' at 0.500 s, 320x240\n");
    std::string error;
    const RenderedImage image = readPng(path("demo.png"), error);
    ASSERT_EQ(image.width, 320) << error;
    ASSERT_EQ(image.height, 240);
    // Row 5 must still be bar and row 40 already picture, so the top bar has to end somewhere
    // between them.
    EXPECT_EQ(image.at(160, 5), kLetterboxColour) << "a 4:3 target has bars above and below";
    const Rgba sky = image.at(160, 40);
    EXPECT_EQ(sky, (Rgba{0xcd, 0xee, 0xfd, 255}));
}

TEST_F(RenderCli, SimulateWritesFramesAndTheMixedSound) {
    const CliRun run =
        cli({"simulate", "--content", kDemo, "--start", "Demo Pictures", "--until", "1", "--trace", path("trace.jsonl"),
             "--frames", path("frames"), "--frame-every", "0.5", "--size", "64x36", "--audio", path("run.wav")});
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<std::string> frames;
    for (const auto& e : fs::directory_iterator(path("frames"))) frames.push_back(e.path().filename().string());
    // A directory iterator gives names in no fixed order, so they are sorted before the
    // comparison.
    std::sort(frames.begin(), frames.end());
    // One second at a picture every 0.5 s gives three files, for 0, 0.5 and 1 s: both ends count.
    EXPECT_EQ(frames, (std::vector<std::string>{"frame-00000.png", "frame-00001.png", "frame-00002.png"}));
    SF_INFO info{};
    SNDFILE* wav = sf_open(path("run.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(wav, nullptr);
    sf_close(wav);
    EXPECT_EQ(info.channels, 2);
    // Frames 0 and 60 are both played, so the sound lasts 61 steps of 1/60 s, about 1.017 s. The
    // cast keeps the division from dropping the fraction.
    EXPECT_NEAR(static_cast<double>(info.frames) / info.samplerate, 61.0 / 60.0, 1e-3) << "frames 0 to 60 of the run";
}

// check names a picture that does not decode; a run that draws it says so too, once, and still
// writes its frames (a plain box where the picture would be).
TEST_F(RenderCli, SimulateNamesAPictureItCouldNotDraw) {
    const fs::path content = dir / "content";
    fs::create_directories(content / "scenes");
    fs::create_directories(content / "pictures");
    std::ofstream(content / "scenes/menu.json") << R"({"scene": "Main Menu", "objects": [{"name": "Root",
        "components": [{"type": "Picture", "file": "pictures/p.png", "size": 100}]}]})";
    fs::path good;
    for (const auto& e : fs::recursive_directory_iterator(kDemo))
        if (e.path().extension() == ".png") good = e.path();
    ASSERT_FALSE(good.empty()) << "the demo has a picture";
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Half of the bytes keep the PNG signature at the front but cut the picture data short. The
    // temporary stream closes at the end of this statement, so the file is complete before the run
    // reads it.
    std::ofstream(content / "pictures/p.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);

    const CliRun run = cli({"simulate", "--content", content.string(), "--until", "1", "--trace", path("t.jsonl"),
                            "--frames", path("frames"), "--frame-every", "0.5", "--size", "64x36"});
    EXPECT_EQ(run.code, 0);
    // Comparing the whole error text proves the message comes once, although several frames are
    // drawn.
    EXPECT_EQ(run.err, "littlelessons simulate: --frames: picture 'pictures/p.png' is not a readable PNG\n");
    EXPECT_TRUE(fs::exists(path("frames/frame-00002.png")));
}

TEST_F(RenderCli, BadPictureOptionsAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"render", "--size", "big"}, "--size: a size is WIDTHxHEIGHT"},
        {{"render", "--at", "-1"}, "--at: '-1' is not a number of seconds"},
        {{"render", "--out", ""}, "--out needs a file name"},
        {{"simulate", "--frame-every", "1"}, "--frame-every needs --frames"},
        {{"simulate", "--frames", "x", "--frame-every", "0"}, "--frame-every: '0' is not a number of seconds above 0"},
        {{"simulate", "--size", "64x36"}, "--size needs --frames"},
        {{"simulate", "--audio", ""}, "--audio needs a file name"},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.code, 2) << c.message;
        // The message may stand anywhere in the error text, so wording around it can change
        // freely.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST_F(RenderCli, ATapAtAPointReachesTheButtonDrawnThere) {
    // Both taps fall before the run ends at 0.5 s. The first must land on Play; the second must
    // not be traced as a tap on Back.
    std::ofstream(path("taps.txt")) << "at 0.1 tap-at 1190 640\nat 0.2 tap-at 640 700\n";
    const CliRun run = cli(
        {"simulate", "--content", kDemo, "--start", "Demo Pictures", "--script", path("taps.txt"), "--until", "0.5"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find(R"("ev":"tap","obj":"Play","ok":true)"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(R"("ev":"tap","obj":"Back")"), std::string::npos);
}

}  // namespace
}  // namespace ll

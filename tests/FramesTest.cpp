/*
 * Checks the parsing of a frame size given as text, and the recorder that saves pictures of a
 * running world. The recorder is called after each step and decides from the world's time whether
 * a picture is due.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Frames.h"
#include "support/TestWorld.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

TEST(FrameSize, ReadsWidthByHeight) {
    std::string error;
    auto size = parseFrameSize("640x360", error);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 640);
    EXPECT_EQ(size->height, 360);
    // Besides malformed text, a zero, a negative and an oversized width or height are refused.
    for (const char* bad : {"640", "640x", "x360", "0x10", "10x-1", "64ox360", "640x360x2", "99999x10"}) {
        EXPECT_FALSE(parseFrameSize(bad, error)) << bad;
        EXPECT_NE(error.find("WIDTHxHEIGHT"), std::string::npos);
    }
}

TEST(FrameRecorder, WritesNumberedFramesEverySoManySeconds) {
    // The process id keeps parallel runs apart.
    const fs::path dir = fs::temp_directory_path() / ("ll-frames-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    test::TestWorld t({}, LL_FIXTURES);
    t.addFixture("Demo Pictures", "render/demo-pictures.json");
    t.world.loadSceneNow("Demo Pictures");
    FrameRecorder recorder(dir / "run", 0.25, LL_FIXTURES, {64, 36});
    std::string error;
    for (int i = 0; i < 60; ++i) {  // one second at 60 frames a second
        t.world.step();
        ASSERT_TRUE(recorder.afterStep(t.world, error)) << error;
    }
    EXPECT_EQ(recorder.written(), 4);  // at 0, 0.25, 0.5 and 0.75 s
    for (int i = 0; i < 4; ++i) {
        const fs::path frame = dir / "run" / ("frame-0000" + std::to_string(i) + ".png");
        ASSERT_TRUE(fs::exists(frame)) << frame;
        EXPECT_EQ(readPng(frame, error).width, 64);
    }
    // The 60 steps end just before 1 s, where a fifth picture would be due.
    EXPECT_FALSE(fs::exists(dir / "run" / "frame-00004.png"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ll

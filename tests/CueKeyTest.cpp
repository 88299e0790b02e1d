// Thresholds and cue keys: the texts that make each cue fire once.

#include <gtest/gtest.h>

#include <cmath>

#include "lesson/CueKey.h"
#include "lesson/Duration.h"
#include "lesson/KeyList.h"

namespace ll {
namespace {

TEST(Duration, ThresholdTables) {
    struct Row {
        Duration d;
        float animation, song, example;  // for a clip of 2 s
        const char* name;
    };
    const Row rows[] = {
        {Duration::Begining, 0.0f, 0.0f, 0.0f, "Begining"},
        {Duration::End, 0.8f, 1.5f, 1.9f, "End"},
        {Duration::OneQuarter, 0.25f, 0.5f, 0.5f, "OneQuarter"},
        {Duration::ThreeQuarters, 0.75f, 1.5f, 1.5f, "ThreeQuarters"},
        {Duration::Half, 0.5f, 1.0f, 1.0f, "Half"},
        {static_cast<Duration>(7), 0.75f, 2.0f, 2.0f, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.d));
        EXPECT_EQ(animationThreshold(r.d), r.animation);
        EXPECT_EQ(songAudioThreshold(r.d, 2.0f), r.song);
        EXPECT_EQ(exampleAudioThreshold(r.d, 2.0f), r.example);
        EXPECT_EQ(durationName(r.d), r.name);
    }
    // Single precision throughout: End is the float nearest 0.8, and L - 0.1 is computed in float.
    EXPECT_EQ(animationThreshold(Duration::End), 0.8f);
    EXPECT_EQ(exampleAudioThreshold(Duration::End, 0.75f), 0.75f - 0.1f);
    EXPECT_LT(songAudioThreshold(Duration::End, 0.25f), 0.0f) << "a clip under 0.5 s fires as soon as it plays";
}

TEST(CueKey, TextsOfEveryKind) {
    EXPECT_EQ(animationCueKey(Duration::End, "ZoomIn5050", "X"), "EndZoomIn5050X");
    EXPECT_EQ(animationCueKey(Duration::Begining, "Example FadeIn", "Dot"), "BeginingExample FadeInDot");
    EXPECT_EQ(animationCueKey(static_cast<Duration>(7), "S", "X"), "7SX");
    EXPECT_EQ(animationCueKey(static_cast<Duration>(-3), "S", "X"), "-3SX");
    EXPECT_EQ(transitionCueKey("ZoomOut5050 -> New State", "A"), "ZoomOut5050 -> New StateA");
    // The song cue's End on a 3 s clip: threshold 2.5, as the shortest text that reads back.
    EXPECT_EQ(audioCueKey(songAudioThreshold(Duration::End, 3.0f), "Song", "A"), "2.5SongA");
    EXPECT_EQ(audioCueKey(exampleAudioThreshold(Duration::End, 0.75f), "DotSound", "DotSound"), "0.65DotSoundDotSound");
    EXPECT_EQ(audioCueKey(0.0f, "Voice", "One"), "0VoiceOne");
    EXPECT_EQ(audioCueKey(songAudioThreshold(Duration::End, 0.25f), "Song", "A"), "-0.25SongA");
    // Different thresholds of one source give different texts; the same threshold the same text.
    EXPECT_NE(audioCueKey(1.0f / 3.0f, "S", "A"), audioCueKey(std::nextafter(1.0f / 3.0f, 1.0f), "S", "A"));
    EXPECT_EQ(audioCueKey(1.0f / 3.0f, "S", "A"), audioCueKey(1.0f / 3.0f, "S", "A"));
}

TEST(CueKey, ReusedBufferStartsAfresh) {
    CueKey k;
    k.start().add(Duration::End).add("ZoomInMiddle").add("Circle");
    EXPECT_EQ(k.view(), "EndZoomInMiddleCircle");
    k.start().addSeconds(0.5f).add("Song").add("B");
    EXPECT_EQ(k.view(), "0.5SongB");
}

// One buffer serves every cue of a controller, so it remembers the texts of the thresholds it was
// given: more of them than it keeps, taken in turn and over again, still give each its own text.
TEST(CueKey, RememberedThresholdTextsStayTheirOwn) {
    CueKey k;
    const float thresholds[] = {0.5f, 2.5f, -0.25f, 0.0f, -0.0f, 1.0f / 3.0f, 0.65f, 1e-9f, 3e38f, 7.5f, 0.1f, 12.0f};
    for (int round = 0; round < 3; ++round)
        for (float t : thresholds) {
            SCOPED_TRACE(t);
            k.start().addSeconds(t).add("S");
            EXPECT_EQ(std::string(k.view()), audioCueKey(t, "S", ""));
        }
}

TEST(KeyList, ExactMembershipAppendAndClearAll) {
    KeyList keys;
    EXPECT_FALSE(keys.contains("EndZoomIn5050A"));
    keys.add("EndZoomIn5050A");
    keys.add("BeginingZoomIn5050A");
    EXPECT_TRUE(keys.contains("EndZoomIn5050A"));
    EXPECT_FALSE(keys.contains("endZoomIn5050A")) << "case-sensitive";
    EXPECT_FALSE(keys.contains("EndZoomIn5050")) << "whole texts only";
    keys.clear();
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(keys.contains("EndZoomIn5050A")) << "cleared keys are gone, though their storage is kept";
    keys.add("B");
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], "B");
    EXPECT_FALSE(keys.contains("BeginingZoomIn5050A"));
}

}  // namespace
}  // namespace ll

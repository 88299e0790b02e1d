// The Numbers close-up: the number's voice, then its example models one after another, and the
// zoom-out button only after the last example's sound. In the fixture "One" has one example,
// "Two" two whose objects have the same names, "Zero" none. Voices last 1 s, example sounds 0.5 s
// (Two's second one 0.75 s), example fade-ins 0.625 s.

#include <gtest/gtest.h>

#include "lesson/NumberModels.h"
#include "support/LessonWorld.h"

namespace ll {
namespace {

using Effects = std::vector<std::string>;

Effects closeUp(test::LessonWorld& t, const std::string& item, int wait, int after = 60) {
    const long from = t.now() + 1;
    t.tap("Select" + item);
    t.frames(wait - 1);
    t.tap("ZoomOut");
    t.frames(after);
    return t.effectsFrom(from, t.now());
}

// At 60 frames a second the voice (1 s) is at 0.49999999999999994 s in double precision 30 steps after
// it starts and the example's sound (0.5 s) at 0.39999999999999997 s 24 steps after: both are their
// end cue's threshold in the single precision that the cue checks compare, so they fire then.
TEST(NumberExamples, TheEndCuesCompareTheSoundsTimeInSinglePrecision) {
    test::LessonWorld t(WorldOptions{1.0 / 60});
    t.start("123 level");
    t.tap("SelectOne");
    t.frames(200);
    const long voice = t.firstFrame({"\"audio\"", "Models/One/Voice", "true"});
    ASSERT_GT(voice, 0);
    EXPECT_EQ(t.firstFrame({"\"play\"", "Models/One/Dot", "Example FadeIn"}), voice + 30);
    const long sound = t.firstFrame({"\"audio\"", "Models/One/Dot/DotSound", "true"});
    ASSERT_GT(sound, 0);
    EXPECT_EQ(t.firstFrame({"\"scale\"", "Canvas/ZoomOut", "1000"}), sound + 24);
}

TEST(NumberExamples, OneExampleTimeline) {
    test::LessonWorld t;
    t.start("123 level");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    const Effects expected{
        "+0 tap Canvas/SelectOne ok", "+0 play Models/One ZoomIn5050", "+0 button Canvas/SelectOne off",
        "+0 button Canvas/SelectTwo off", "+0 button Canvas/SelectZero off", "+0 scale Canvas/Play 0",
        "+0 button Canvas/Play off", "+0 image Canvas/Play off", "+0 button Canvas/Back off", "+0 play Plane FadeIn",
        "+0 play Models/Two StopIdle", "+0 play Models/Zero StopIdle",
        // Zoom-in end: the music down and the voice on; no zoom-out button yet.
        "+32 volume Music 0.1", "+32 audio Models/One/Voice on",
        // Half a second before the voice ends, the example fades in.
        "+64 play Models/One/Dot Example FadeIn", "+95 audio Models/One/Voice off ended",
        // At 0.8 of the fade-in, the voice is switched off and the example's sound starts.
        "+96 audio Models/One/Dot/DotSound on",
        // A tenth of a second before that sound ends, no example is left: the zoom-out button.
        "+122 scale Canvas/ZoomOut 1000", "+122 button Canvas/ZoomOut on",
        "+127 audio Models/One/Dot/DotSound off ended", "+150 tap Canvas/ZoomOut ok",
        "+150 play Models/One ZoomOut5050", "+150 scale Canvas/ZoomOut 0", "+150 button Canvas/ZoomOut off",
        "+150 play Models/One/Dot Example FadeOut", "+150 play Plane FadeOut", "+150 volume Music 1",
        "+189 transition Models/One ZoomOut5050 -> New State", "+190 play Models/One New State",
        "+190 play Models/Two New State", "+190 play Models/Zero New State", "+190 button Canvas/SelectOne on",
        "+190 button Canvas/SelectTwo on", "+190 button Canvas/SelectZero on", "+190 button Canvas/Back on",
        "+190 scale Canvas/Play 1", "+190 button Canvas/Play on", "+190 image Canvas/Play on"};
    EXPECT_EQ(closeUp(t, "One", 150), expected);
    auto& c = t.component<NumberModels>("Level/Models");
    EXPECT_FALSE(c.runUpdateExampleDotsFlag());
    EXPECT_EQ(c.exampleIterator(), 0) << "reset by the zoom-out";
    EXPECT_TRUE(c.numberAudioKeys().empty());
    // A second close-up of the same number plays the voice and the example's sound from the start:
    // the voice was switched off at the example's fade-in end, the sound at the zoom-out.
    EXPECT_EQ(closeUp(t, "One", 150), expected);
}

TEST(NumberExamples, ExamplesWithTheSameNamesEachFireOnceAndTheButtonComesLast) {
    test::LessonWorld t;
    t.start("123 level");
    auto& c = t.component<NumberModels>("Level/Models");
    const long from = t.now() + 1;
    t.tap("SelectTwo");
    ASSERT_EQ(c.animexamples().size(), 2u);
    long shown = -1;
    for (int i = 0; i < 260; ++i) {
        t.frames(1);
        EXPECT_LE(c.exampleIterator(), 2) << "never past the number of examples";
        if (shown < 0 && t.component<Button>("Level/Canvas/ZoomOut").enabled()) shown = t.now();
    }
    const auto sounds = t.traceWith({"DotSound", "\"playing\":true"});
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_NE(sounds[0].find("dot2a"), std::string::npos);
    EXPECT_NE(sounds[1].find("dot2b"), std::string::npos);
    EXPECT_EQ(t.count({"Models/Two/Dots/Dot", "Example FadeIn"}), 2u);
    // Example 2 fades in when example 1's sound is 0.1 s from its end (+122) and sounds from +154;
    // its 0.75 s sound reaches its end cue 42 frames later, and only then is the button shown.
    EXPECT_EQ(test::LessonWorld::frameOf(sounds[1]) - from, 154);
    EXPECT_EQ(shown - from, 196);
    EXPECT_EQ(c.exampleIterator(), 2);
    EXPECT_EQ(c.currentExampleAudio()->clip()->name, "dot2b") << "the last example stays current";
    EXPECT_FALSE(c.runUpdateExampleDotsFlag());
    EXPECT_TRUE(c.exampleKeys().empty());
    EXPECT_TRUE(c.exampleAudioKeys().empty());
}

TEST(NumberExamples, ExamplesAreTakenFromTheNumberInCloseUpOnly) {
    test::LessonWorld t;
    t.start("123 level");
    auto& c = t.component<NumberModels>("Level/Models");
    closeUp(t, "One", 150);
    const long from = t.now() + 1;
    closeUp(t, "Two", 230);
    EXPECT_EQ(c.animexamples().size(), 2u);
    for (const std::string& e : t.effectsFrom(from, t.now())) EXPECT_EQ(e.find("Models/One/"), std::string::npos) << e;
    EXPECT_EQ(t.count({"Models/Two/Dots/Dot", "Example FadeOut"}), 2u) << "every example of the number fades out";
}

// The voice's cue starts the example sequence and with it the example poll group, which runs in
// that same frame: an example already past 0.8 of its fade-in (all faded in at once, by the scene-bound
// StartExampleFadeInAll) has its cue then, switching the voice off and its own sound on.
TEST(NumberExamples, TheExamplePollGroupRunsInTheFrameTheVoiceCueStartsIt) {
    test::LessonWorld t;
    t.start("123 level");
    const long from = t.now() + 1;
    t.tap("SelectOne");
    t.component<NumberModels>("Level/Models").StartExampleFadeInAll();
    t.frames(80);
    EXPECT_EQ(t.effects(from + 64),
              (Effects{"play Models/One/Dot Example FadeIn", "audio Models/One/Voice off disabled",
                       "audio Models/One/Dot/DotSound on"}));
}

TEST(NumberExamples, ANumberWithoutExamplesShowsTheButtonAtItsVoiceCueAndHangsTheSecondTime) {
    test::LessonWorld t;
    t.start("123 level");
    auto& c = t.component<NumberModels>("Level/Models");
    const long from = t.now() + 1;
    t.tap("SelectZero");
    t.frames(100);
    EXPECT_EQ(t.firstFrame({"\"button\"", "Canvas/ZoomOut", "true"}) - from, 64);
    EXPECT_FALSE(c.runUpdateExampleDotsFlag()) << "set and cleared in the same call";
    EXPECT_TRUE(t.component<AudioSource>("Level/Models/Zero/Voice").enabled()) << "the flow never switches it off";
    t.tap("ZoomOut");
    t.frames(60);
    // The voice is still enabled, so enabling it again does not start it: no cue, no button. This is
    // why `check` reports a number without examples.
    const long again = t.now() + 1;
    t.tap("SelectZero");
    t.frames(300);
    EXPECT_EQ(t.count({"Zero/Voice", "\"playing\":true"}), 1u);
    EXPECT_EQ(t.lastFrame({"\"button\"", "Canvas/ZoomOut", "true"}) < again, true);
    t.back();
    t.frames(1);
    EXPECT_EQ(t.world.sceneName(), "Main Menu") << "the back key still leaves";
}

TEST(NumberExamples, ShortClipsFireAsSoonAsTheyPlay) {
    test::LessonWorld t;
    t.addScene(
        "123 level", test::editedFixture("lessons/numbers.json", [](test::JsonDoc& j) {
            test::set(j, "/clips/voice1/length", test::JsonNode(0.25));  // under the 0.5 s of the voice's End cue
            test::set(j, "/clips/dot1/length", test::JsonNode(0.0625));  // under the 0.1 s of the example's End cue
        }));
    t.start("123 level");
    const long from = t.now() + 1;
    t.tap("SelectOne");
    t.frames(80);
    EXPECT_EQ(t.firstFrame({"One/Voice", "\"playing\":true"}) - from, 32);
    EXPECT_EQ(t.firstFrame({"One/Dot", "Example FadeIn"}) - from, 32);
    EXPECT_EQ(t.firstFrame({"DotSound", "\"playing\":true"}) - from, 64);
    EXPECT_EQ(t.firstFrame({"\"button\"", "Canvas/ZoomOut", "true"}) - from, 64);
}

TEST(NumberExamples, SceneBoundOperations) {
    test::LessonWorld t;
    const ComponentType* type = t.registry.find("NumberModels");
    ASSERT_NE(type, nullptr);
    for (const char* op : {"ZoomInL", "ZoomOutL", "SongAudioPlay", "SongAudioStop", "ExampleAudioOff",
                           "StartExampleFadeInAll", "ExampleAudioStop"})
        EXPECT_NE(type->findOperation(op), nullptr) << op;
    EXPECT_TRUE(type->findOperation("ZoomInL")->takesObject);

    t.start("123 level");
    auto& c = t.component<NumberModels>("Level/Models");
    t.tap("SelectTwo");
    t.frames(70);  // the first example fades in
    c.StartExampleFadeInAll();
    EXPECT_EQ(t.count({"Models/Two/Dots/Dot", "Example FadeIn"}), 3u);
    c.ExampleAudioStop();  // freezes the sequence: no sound, no button
    t.frames(200);
    EXPECT_EQ(t.count({"DotSound", "\"playing\":true"}), 0u);
    EXPECT_FALSE(t.component<Button>("Level/Canvas/ZoomOut").enabled());
}

}  // namespace
}  // namespace ll

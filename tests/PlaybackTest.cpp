// Animators and audio sources: thresholds reached in the exact frame, transitions, playing states,
// enabling and disabling sources, the end of a clip and looping.

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "content/AudioIndex.h"
#include "host/Animator.h"
#include "host/AudioSource.h"
#include "support/Probe.h"
#include "support/TestWorld.h"

namespace ll {
namespace {

using test::Probe;
using test::ProbeHub;
using test::TestWorld;

constexpr double kStep = 1.0 / 60.0;

// ---------------------------------------------------------------------------------------------
// Animator

struct ThresholdCase {
    double length;
    float normalized;
    int frame;  // the first frame whose hooks see normalizedTime() >= normalized
};
void PrintTo(const ThresholdCase& c, std::ostream* os) {
    *os << c.normalized << " of a state of " << c.length << " s in frame " << c.frame;
}

class AnimatorThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(AnimatorThreshold, IsReachedInTheExactFrame) {
    const ThresholdCase c = GetParam();
    TestWorld t;
    ProbeHub hub;
    hub.install(t.registry);
    t.addScene("S", R"({"scene": "S", "controllers": {"c": {"states": [{"name": "Idle", "length": )" +
                        std::to_string(c.length) + R"(, "loop": true}]}},
      "objects": [{"name": "M", "components": [{"type": "Animator", "controller": "c"}, {"type": "Probe"}]}]})");
    int reachedAt = -1;
    hub.update["M"] = [&](Probe& p) {
        if (reachedAt < 0 && p.object().get<Animator>()->normalizedTime() >= c.normalized)
            reachedAt = static_cast<int>(p.world().frame());
    };
    t.start("S");
    t.frames(2 * c.frame + 2);
    EXPECT_EQ(reachedAt, c.frame);
    // Normalized time keeps growing past 1 on a looping state.
    EXPECT_NEAR(t.component<Animator>("M").normalizedTime(), (2 * c.frame + 3) * kStep / c.length, 1e-5);
    EXPECT_TRUE(t.component<Animator>("M").IsCurrentState("Idle"));
}

INSTANTIATE_TEST_SUITE_P(Lengths, AnimatorThreshold,
                         ::testing::Values(ThresholdCase{1.0, 0.8f, 48}, ThresholdCase{2.0, 0.5f, 60},
                                           ThresholdCase{0.5, 1.0f, 30}, ThresholdCase{3.0, 1.0f, 180},
                                           ThresholdCase{1.5, 0.25f, 23}, ThresholdCase{7.0, 1.0f, 420}),
                         [](const auto& info) {
                             return std::to_string(std::lround(info.param.normalized * 100)) + "PercentOf" +
                                    std::to_string(std::lround(info.param.length * 1000)) + "ms";
                         });

// A (1 s) leaves for B (0.5 s) at normalized 0.5, over 0.25 s; Idle loops and leaves for nothing.
constexpr const char* kZoom = R"({"scene": "S",
  "controllers": {"zoom": {"states": [{"name": "A", "length": 1}, {"name": "B", "length": 0.5},
                                      {"name": "Idle", "length": 1, "loop": true}],
                           "transitions": [{"from": "A", "to": "B", "exitTime": 0.5, "duration": 0.25}]}},
  "objects": [{"name": "M", "components": [{"type": "Animator", "controller": "zoom"}, {"type": "Probe"}]}]})";

struct Seen {
    std::string state;
    bool inTransition;
    long steps;  // time in the current state, in steps
};

// What the hooks of each frame see of M's animator.
std::vector<Seen> watch(TestWorld& t, ProbeHub& hub, int frames) {
    std::vector<Seen> seen;
    hub.update["M"] = [&seen](Probe& p) {
        const Animator& a = *p.object().get<Animator>();
        seen.push_back({a.currentState().name, a.IsInTransition("A -> B"), std::lround(a.timeInState() / kStep)});
    };
    t.frames(frames);
    hub.update.erase("M");
    return seen;
}

TEST(Animator, ATransitionRunsItsCourseAndLandsInItsTarget) {
    TestWorld t;
    ProbeHub hub;
    hub.logUpdates = false;
    hub.install(t.registry);
    t.addScene("S", kZoom);
    t.start("S");
    const std::vector<Seen> seen = watch(t, hub, 50);  // frames 1..50, seen[i] is frame i + 1
    auto at = [&](int frame) { return seen[static_cast<std::size_t>(frame - 1)]; };
    EXPECT_EQ(at(29).state, "A");
    EXPECT_FALSE(at(29).inTransition);
    EXPECT_EQ(at(30).state, "A");  // during the transition A is still current, its time going on
    EXPECT_TRUE(at(30).inTransition);
    EXPECT_EQ(at(30).steps, 30);
    EXPECT_TRUE(at(44).inTransition);
    EXPECT_EQ(at(44).steps, 44);
    EXPECT_EQ(at(45).state, "B");  // 0.25 s = 15 steps after it began
    EXPECT_FALSE(at(45).inTransition);
    EXPECT_EQ(at(45).steps, 0);
    EXPECT_EQ(at(50).steps, 5);
    const Animator& a = t.component<Animator>("M");
    EXPECT_FALSE(a.IsInTransition("B -> A"));
    EXPECT_EQ(t.traceWith({"\"M\""}),
              (std::vector<std::string>{R"({"t":0.483,"frame":29,"ev":"transition","obj":"M","name":"A -> B"})",
                                        R"({"t":0.733,"frame":44,"ev":"enter","obj":"M","state":"B"})"}));
}

// An animator moves on only while its object is active in the hierarchy: switching an ancestor off
// holds its time, its exit and a transition under way, and switching it on again goes on from there.
TEST(Animator, AnInactiveAncestorHoldsItsTimeAndItsTransitions) {
    TestWorld t;
    t.addScene("S", R"({"scene": "S",
      "controllers": {"zoom": {"states": [{"name": "A", "length": 1}, {"name": "B", "length": 0.5}],
                               "transitions": [{"from": "A", "to": "B", "exitTime": 0.5, "duration": 0.25}]}},
      "objects": [{"name": "P", "children": [{"name": "M", "components": [{"type": "Animator", "controller": "zoom"}]}]}]})");
    t.start("S");  // frame 0
    const Animator& a = t.component<Animator>("P/M");
    auto steps = [&] { return std::lround(a.timeInState() / kStep); };
    t.frames(9);  // frames 1..9: ten steps
    EXPECT_EQ(steps(), 10);
    t.object("P").setActive(false);
    t.frames(10);  // frames 10..19 hold
    EXPECT_EQ(steps(), 10);
    t.object("P").setActive(true);
    t.frames(25);  // frames 20..44: the exit at 30 steps falls in frame 39
    EXPECT_TRUE(a.IsInTransition("A -> B"));
    t.object("P").setActive(false);
    t.frames(5);  // frames 45..49 hold the transition
    t.object("P").setActive(true);
    t.frames(15);  // its 15 steps end in frame 59
    EXPECT_TRUE(a.IsCurrentState("B"));
    EXPECT_EQ(t.traceWith({"\"P/M\""}),
              (std::vector<std::string>{R"({"t":0.650,"frame":39,"ev":"transition","obj":"P/M","name":"A -> B"})",
                                        R"({"t":0.983,"frame":59,"ev":"enter","obj":"P/M","state":"B"})"}));
}

// Moments that fall in one frame are traced as a frame that moves every animator, then every
// source, on in tree order would trace them, however they were queued.
TEST(Animator, MomentsOfOneFrameAreTracedAnimatorsFirstEachInTreeOrder) {
    TestWorld t;
    t.addScene("S", R"({"scene": "S",
      "controllers": {"c": {"states": [{"name": "A", "length": 1}, {"name": "B", "length": 1}],
                            "transitions": [{"from": "A", "to": "B", "exitTime": 0.5, "duration": 0.1}]}},
      "clips": {"half": {"length": 0.5}},
      "objects": [{"name": "Snd", "components": [{"type": "AudioSource", "clip": "half", "enabled": true}]},
                  {"name": "P", "children": [{"name": "Late", "components": [{"type": "Animator", "controller": "c"}]}]},
                  {"name": "Early", "components": [{"type": "Animator", "controller": "c"}]}]})");
    t.start("S");
    t.frames(5);
    // Played again before frame 6: its moments are queued after those of the objects around it.
    t.component<Animator>("Early").Play("B");
    t.component<Animator>("Early").Play("A");
    t.frames(30);
    EXPECT_EQ(t.traceWith({"\"frame\":29,"}),
              (std::vector<std::string>{
                  R"({"t":0.483,"frame":29,"ev":"transition","obj":"P/Late","name":"A -> B"})",
                  R"({"t":0.483,"frame":29,"ev":"audio","obj":"Snd","clip":"half","playing":false,"why":"ended"})"}));
    EXPECT_EQ(t.traceWith({"\"frame\":35,"}),
              (std::vector<std::string>{R"({"t":0.583,"frame":35,"ev":"enter","obj":"P/Late","state":"B"})",
                                        R"({"t":0.583,"frame":35,"ev":"transition","obj":"Early","name":"A -> B"})"}));
}

TEST(Animator, PlayingTheCurrentStateGoesOn) {
    TestWorld t;
    ProbeHub hub;
    hub.logUpdates = false;
    hub.install(t.registry);
    t.addScene("S", kZoom);
    t.start("S");
    t.frames(10);
    t.component<Animator>("M").Play("A");
    EXPECT_EQ(std::lround(t.component<Animator>("M").timeInState() / kStep), 11);
    EXPECT_EQ(t.traceWith({"\"play\""}),
              (std::vector<std::string>{R"({"t":0.167,"frame":10,"ev":"play","obj":"M","state":"A"})"}));
    // It still leaves at its exit time as if nothing had happened.
    EXPECT_TRUE(watch(t, hub, 20)[19].inTransition);  // frame 30
}

TEST(Animator, PlayingAnotherStateRestartsAtZero) {
    TestWorld t;
    ProbeHub hub;
    hub.logUpdates = false;
    hub.install(t.registry);
    t.addScene("S", kZoom);
    t.start("S");
    t.frames(10);
    Animator& a = t.component<Animator>("M");
    a.Play("Idle");
    EXPECT_TRUE(a.IsCurrentState("Idle"));
    EXPECT_EQ(a.timeInState(), 0.0);
    EXPECT_EQ(a.normalizedTime(), 0.0f);
    t.frames(1);
    EXPECT_EQ(std::lround(a.timeInState() / kStep), 1);
    a.Play("A");                                       // and back: A from 0, leaving again 30 steps later
    const std::vector<Seen> seen = watch(t, hub, 31);  // frames 12..42
    EXPECT_EQ(seen[0].steps, 0);                       // played between frames: the next frame's hooks see it at 0
    EXPECT_FALSE(seen[29].inTransition);
    EXPECT_TRUE(seen[30].inTransition);  // 30 steps into A
}

TEST(Animator, PlayingDuringATransitionRestartsAndDropsIt) {
    for (std::string state : {"A", "B"}) {
        SCOPED_TRACE(state);
        TestWorld t;
        ProbeHub hub;
        hub.logUpdates = false;
        hub.install(t.registry);
        t.addScene("S", kZoom);
        t.start("S");
        t.frames(35);  // the transition began at the end of frame 29
        Animator& a = t.component<Animator>("M");
        ASSERT_TRUE(a.IsInTransition("A -> B"));
        a.Play(state);
        EXPECT_TRUE(a.IsCurrentState(state));
        EXPECT_EQ(a.currentTransition(), nullptr);
        EXPECT_EQ(a.timeInState(), 0.0);
        const std::vector<Seen> seen = watch(t, hub, 31);  // frames 36..66
        EXPECT_EQ(seen[0].state, state);
        EXPECT_EQ(seen[0].steps, 0);
        EXPECT_EQ(seen[1].steps, 1);
        // The dropped transition never lands; A may begin it again at its exit time.
        EXPECT_TRUE(t.traceWith({"\"enter\""}).empty());
        EXPECT_FALSE(seen[29].inTransition);
        EXPECT_EQ(seen[30].inTransition, state == "A");
    }
}

TEST(Animator, PlayingAStateTheControllerLacksChangesNothing) {
    TestWorld t;
    ProbeHub hub;
    hub.install(t.registry);
    t.addScene("S", kZoom);
    t.start("S");
    t.frames(5);
    Animator& a = t.component<Animator>("M");
    a.Play("Nowhere");
    EXPECT_TRUE(a.IsCurrentState("A"));
    EXPECT_EQ(std::lround(a.timeInState() / kStep), 6);
}

// ---------------------------------------------------------------------------------------------
// Audio source

constexpr const char* kSounds = R"({"scene": "S",
  "clips": {"one": {"length": 1}, "half": {"length": 0.5}},
  "objects": [
    {"name": "Snd", "components": [{"type": "AudioSource", "clip": "one"}]},
    {"name": "Loop", "components": [{"type": "AudioSource", "clip": "half", "loop": true, "enabled": true}]},
    {"name": "Manual", "components": [{"type": "AudioSource", "clip": "one", "playWhenEnabled": false}]}]})";

long steps(const AudioSource& s) { return std::lround(s.preciseTime() / kStep); }

TEST(AudioSource, EnablingStartsAtZeroEnablingAgainChangesNothingDisablingStops) {
    TestWorld t;
    t.addScene("S", kSounds);
    t.start("S");
    AudioSource& s = t.component<AudioSource>("Snd");
    EXPECT_FALSE(s.isPlaying());
    t.frames(10);
    s.setEnabled(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.preciseTime(), 0.0);
    t.frames(10);
    s.setEnabled(true);
    EXPECT_EQ(steps(s), 10);
    t.frames(10);
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    t.frames(5);
    s.setEnabled(true);
    EXPECT_EQ(s.preciseTime(), 0.0);
    EXPECT_EQ(t.traceWith({"\"Snd\""}),
              (std::vector<std::string>{
                  R"({"t":0.167,"frame":10,"ev":"audio","obj":"Snd","clip":"one","playing":true,"why":"enabled"})",
                  R"({"t":0.500,"frame":30,"ev":"audio","obj":"Snd","clip":"one","playing":false,"why":"disabled"})",
                  R"({"t":0.583,"frame":35,"ev":"audio","obj":"Snd","clip":"one","playing":true,"why":"enabled"})"}));

    AudioSource& manual = t.component<AudioSource>("Manual");
    manual.setEnabled(true);
    EXPECT_TRUE(manual.enabled());
    EXPECT_FALSE(manual.isPlaying());
}

class ClipEnd : public ::testing::TestWithParam<double> {};

// A clip of L seconds enabled in frame 10 plays through the frame where its time is L - step and is
// seen stopped in frame 10 + 60 L; the end is traced by the advance of the frame before.
TEST_P(ClipEnd, ReportsNotPlayingOnceTheClipHasReachedItsEnd) {
    const double length = GetParam();
    const int n = static_cast<int>(std::lround(length * 60));
    TestWorld t;
    ProbeHub hub;
    hub.logUpdates = false;
    hub.install(t.registry);
    t.addScene("S", R"({"scene": "S", "clips": {"c": {"length": )" + std::to_string(length) + R"(}},
      "objects": [{"name": "P", "components": [{"type": "AudioSource", "clip": "c"}, {"type": "Probe"}]}]})");
    std::vector<std::pair<bool, long>> seen;  // per frame from frame 10: playing, time in steps
    hub.update["P"] = [&](Probe& p) {
        AudioSource& s = *p.object().get<AudioSource>();
        if (p.world().frame() == 10) s.setEnabled(true);
        if (p.world().frame() > 10) seen.emplace_back(s.isPlaying(), steps(s));
    };
    t.start("S");
    t.frames(10 + n + 1);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(n + 1));
    EXPECT_EQ(seen[static_cast<std::size_t>(n - 2)], std::make_pair(true, static_cast<long>(n - 1)));
    EXPECT_FALSE(seen[static_cast<std::size_t>(n - 1)].first);
    const std::vector<std::string> ended = t.traceWith({"\"why\":\"ended\""});
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_NE(ended[0].find("\"frame\":" + std::to_string(10 + n - 1) + ","), std::string::npos) << ended[0];
}

INSTANTIATE_TEST_SUITE_P(Lengths, ClipEnd, ::testing::Values(0.25, 0.5, 1.0, 2.0, 3.0, 10.0));

// A clip's length as written: a decimal in a scene file, or sample frames over a rate in the audio
// index. Its end is due after ceil(length * fps) steps, counted in exact whole numbers here.
struct WrittenLength {
    std::string text;        // as the scene file has it, or the index's file
    std::int64_t numerator;  // length = numerator / denominator seconds
    std::int64_t denominator;
    bool fromIndex = false;
};

WrittenLength decimal(const std::string& text) {
    const std::size_t point = text.find('.');
    std::int64_t denominator = 1;
    for (std::size_t i = point == std::string::npos ? text.size() : point + 1; i < text.size(); ++i) denominator *= 10;
    std::string digits = text;
    if (point != std::string::npos) digits.erase(point, 1);
    return {text, std::stoll(digits), denominator};
}

std::vector<WrittenLength> lengthsToTry() {
    std::vector<WrittenLength> lengths;
    for (const char* text : {"0.1", "0.7", "1.1", "2.2", "1.05", "3.0", "0.722", "0.3", "0.05", "4.35", "6.9"})
        lengths.push_back(decimal(text));
    std::vector<std::string> errors;
    const AudioIndex index = parseAudioIndex(*readTextFile(std::filesystem::path(LL_CONTENT) / kAudioIndexFile),
                                             std::string(kAudioIndexFile), errors);
    EXPECT_TRUE(errors.empty());
    for (const auto& [file, entry] : index) lengths.push_back({file, entry.frames, entry.sampleRate, true});
    return lengths;
}

class ClipEndOnEveryRate : public ::testing::TestWithParam<int> {};

// Every clip starts with the scene in frame 0 and is due to end once ceil(L * fps) steps have passed:
// the advance of the frame before traces the end, as for a clip of the default rate.
TEST_P(ClipEndOnEveryRate, EndsInTheFirstFrameThatReachesItsLengthAsWritten) {
    const int fps = GetParam();
    const std::vector<WrittenLength> lengths = lengthsToTry();
    std::string clips, objects;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const WrittenLength& l = lengths[i];
        const std::string name = "c" + std::to_string(i);
        clips += (i ? ", \"" : "\"") + name +
                 "\": " + (l.fromIndex ? "{\"file\": \"" + l.text + "\"}" : "{\"length\": " + l.text + "}");
        objects += std::string(i ? ", " : "") + "{\"name\": \"" + name +
                   "\", \"components\": [{\"type\": \"AudioSource\", \"clip\": \"" + name + "\", \"enabled\": true}]}";
    }
    TestWorld t(WorldOptions{1.0 / fps}, LL_CONTENT);
    t.addScene("S", R"({"scene": "S", "clips": {)" + clips + R"(}, "objects": [)" + objects + "]}");
    t.start("S");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    std::int64_t last = 0;
    for (const WrittenLength& l : lengths)
        last = std::max(last, (l.numerator * fps + l.denominator - 1) / l.denominator);
    t.frames(static_cast<int>(last) + 2);
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const WrittenLength& l = lengths[i];
        const std::int64_t steps = (l.numerator * fps + l.denominator - 1) / l.denominator;
        const std::vector<std::string> ended =
            t.traceWith({"\"obj\":\"c" + std::to_string(i) + "\"", "\"why\":\"ended\""});
        ASSERT_EQ(ended.size(), 1u) << l.text;
        EXPECT_NE(ended[0].find("\"frame\":" + std::to_string(steps - 1) + ","), std::string::npos)
            << l.text << " at " << fps << " fps should end " << steps << " steps after it starts: " << ended[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ClipEndOnEveryRate, ::testing::Values(24, 25, 30, 50, 60, 75, 100, 120, 144, 240),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "fps"; });

TEST(AudioSource, ALoopingClipPlaysOnAndWrapsInTheExactFrame) {
    TestWorld t;
    t.addScene("S", kSounds);
    t.start("S");
    AudioSource& loop = t.component<AudioSource>("Loop");
    for (int frame = 1; frame <= 600; ++frame) {
        t.frames(1);
        ASSERT_TRUE(loop.isPlaying());
        // The time seen by the next frame's hooks: a whole number of steps, wrapped at 30.
        ASSERT_NEAR(loop.preciseTime(), ((frame + 1) % 30) * kStep, 1e-9) << "frame " << frame;
    }
    EXPECT_EQ(t.traceWith({"\"Loop\""}).size(), 1u);  // started once, never ended
}

TEST(AudioSource, VolumeIsClampedAndTracedWhenItChanges) {
    TestWorld t;
    t.addScene("S", kSounds);
    t.start("S");
    AudioSource& s = t.component<AudioSource>("Snd");
    s.setVolume(0.1f);
    s.setVolume(0.1f);
    s.setVolume(2.0f);
    s.setVolume(1.0f);
    EXPECT_EQ(s.volume(), 1.0f);
    EXPECT_EQ(t.traceWith({"\"volume\""}),
              (std::vector<std::string>{R"({"t":0.000,"frame":0,"ev":"volume","obj":"Snd","value":0.1})",
                                        R"({"t":0.000,"frame":0,"ev":"volume","obj":"Snd","value":1})"}));
}

}  // namespace
}  // namespace ll

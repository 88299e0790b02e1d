// The frame of the engine layer: its order, lifetime and deferred destroys, safe references, keeping
// objects across loads, timed routines, the back key and quitting, and determinism of the trace.
// Scene loading is in SceneLoadingTest.cpp.

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "host/Animator.h"
#include "host/AudioSource.h"
#include "host/Button.h"
#include "support/Probe.h"
#include "support/TestWorld.h"

namespace ll {
namespace {

using test::Probe;
using test::ProbeHub;
using test::TestWorld;

// One frame of world time. The traces agree with it: frame 1 is stamped 0.017, frame 3 0.050 and
// frame 30 0.500, so a frame number times this step gives the time expected in the tests below.
constexpr double kStep = 1.0 / 60.0;

// Both parameters are taken by value, so they are kept in the coroutine's own frame and are still
// there when the wait ends, long after the hook that started the routine has returned. What the
// callback captures by reference must live as long as the routine may run.
Routine waitThen(double seconds, std::function<void()> then) {
    co_await WaitSeconds{seconds};
    then();
}

// Sets a flag when the routine's frame is destroyed, to show it was freed rather than leaked.
struct FrameGuard {
    // Points at a flag outside the coroutine, because the guard itself is gone by the time a test
    // looks.
    bool* freed;
    ~FrameGuard() { *freed = true; }
};

// The guard is a local of the coroutine, so destroying the suspended frame runs its destructor and
// sets freed while resumed stays false. A routine that ran to its end would set both flags, so a
// test of cancelling has to check the two together.
Routine guardedWait(double seconds, bool* freed, bool* resumed) {
    FrameGuard guard{freed};
    co_await WaitSeconds{seconds};
    *resumed = true;
}

// ---------------------------------------------------------------------------------------------
// Frame order

TEST(Frame, InputThenHooksThenRoutinesThenDestroysThenAdvance) {
    // Each step of the frame leaves a note in the probe's log, and three of the notes include the
    // position of a playing clip. If the advance ran anywhere but last, at least one of those
    // readings would differ from the others or from 1.
    TestWorld t;
    ProbeHub hub;
    hub.install(t.registry);
    // A tap on A's button calls Hit on A's own Probe, which makes input visible in the log. Doomed
    // comes after B in the tree, so its Update runs after B has asked for its destroy. The clip
    // lasts 10 s, far longer than the test, so Clock doesn't run out.
    t.addScene("S", R"({"scene": "S", "clips": {"long": {"length": 10}},
      "objects": [
        {"name": "A", "components": [{"type": "Probe"},
          {"type": "Button", "onTap": {"target": "A", "component": "Probe", "operation": "Hit"}}]},
        {"name": "B", "components": [{"type": "Probe"}]},
        {"name": "Doomed", "components": [{"type": "Probe"}]},
        {"name": "Clock", "components": [{"type": "AudioSource", "clip": "long", "enabled": true}]}]})");

    Ref<Object> doomed;
    AudioSource* clock = nullptr;
    // Turns the playback position into a whole number of steps; lround absorbs the floating point
    // error of the division. The pointer is captured by reference since A's start hook fills it in
    // later, so this must not be called before that hook has run.
    auto clockText = [&] { return std::to_string(static_cast<int>(std::lround(clock->preciseTime() / kStep))); };
    // The objects are looked up here because the scene doesn't exist until start. A wait of one
    // step begun in frame 0 ends in frame 1, the same frame as the tap and the destroy, so one
    // frame exercises each step.
    hub.start["A"] = [&](Probe& p) {
        doomed = p.world().findObject("Doomed");
        clock = p.world().findObject("Clock")->get<AudioSource>();
        p.StartRoutine(waitThen(kStep, [&p, &doomed, &clockText] {
            p.note(std::string("routine doomed=") + (doomed ? "alive" : "gone") + " clock=" + clockText());
        }));
    };
    // The frame check limits the request to frame 1: in frame 0 it would come too early, and from
    // frame 2 on doomed no longer refers to an object to dereference.
    hub.update["B"] = [&](Probe& p) {
        if (p.world().frame() != 1) return;
        p.note("clock=" + clockText());
        p.world().destroy(*doomed);
    };
    hub.hit["A"] = [&](Probe& p) { p.note("clock=" + clockText()); };

    // Start already runs frame 0 with its advance, which is why the clock reads 1, not 0,
    // throughout frame 1.
    t.start("S");
    t.tap("A");  // frame 1
    EXPECT_EQ(hub.frame(1), (std::vector<std::string>{
                                "1 A Hit", "1 A clock=1",  // input first, before any frame hook
                                "1 A Update", "1 B Update", "1 B clock=1",
                                "1 Doomed Update",                   // the destroy waits for step 5
                                "1 A routine doomed=alive clock=1",  // routines after the hooks, before destroys
                            }));
    EXPECT_FALSE(doomed);                                 // destroyed at the end of frame 1
    // Two advances have happened by now, one in frame 0 and one in frame 1.
    EXPECT_NEAR(clock->preciseTime(), 2 * kStep, 1e-12);  // advanced last, once per frame
    t.frames(1);
    // Doomed has no line any more, and the routine, having finished, isn't resumed again.
    EXPECT_EQ(hub.frame(2), (std::vector<std::string>{"2 A Update", "2 B Update"}));

    // In the trace the tap comes before the destroy of the same frame.
    auto tap =
        std::find_if(t.trace.begin(), t.trace.end(), [](const std::string& l) { return l.find("\"tap\"") != l.npos; });
    auto destroy = std::find_if(t.trace.begin(), t.trace.end(),
                                [](const std::string& l) { return l.find("\"destroy\"") != l.npos; });
    // Stops here because destroy is dereferenced below. A missing tap needs no check of its own:
    // the search would give end(), which isn't less than destroy, so the next comparison fails.
    ASSERT_NE(destroy, t.trace.end());
    EXPECT_LT(tap, destroy);
    EXPECT_EQ(*destroy, R"({"t":0.017,"frame":1,"ev":"destroy","obj":"Doomed"})");
}

// Parents come before their children and siblings follow in scene order, giving A, A1, A2, B. B's
// Awake still precedes A's Start, which shows two full passes over the tree instead of both hooks
// run object by object.
TEST(Frame, AllCreationHooksRunBeforeAnyStartUpHookEachDepthFirst) {
    TestWorld t;
    ProbeHub hub;
    // Frame 0 also runs Update; leaving those lines out lets the whole log be compared with just
    // the two passes.
    hub.logUpdates = false;
    hub.install(t.registry);
    t.addScene("S", R"({"scene": "S", "clips": {"beep": {"length": 1}},
      "objects": [
        {"name": "A", "components": [{"type": "Probe"}], "children": [
          {"name": "A1", "components": [{"type": "Probe"}, {"type": "AudioSource", "clip": "beep", "enabled": true}]},
          {"name": "A2", "components": [{"type": "Probe"}]}]},
        {"name": "B", "components": [{"type": "Probe"}]}]})");
    // Each flag starts at the opposite of the value expected, so a hook that never ran would fail
    // the test too.
    bool playingInAwake = true, playingInStart = false;
    hub.awake["A1"] = [&](Probe& p) { playingInAwake = p.object().get<AudioSource>()->isPlaying(); };
    hub.start["A1"] = [&](Probe& p) { playingInStart = p.object().get<AudioSource>()->isPlaying(); };
    t.start("S");
    EXPECT_EQ(hub.log, (std::vector<std::string>{"0 A Awake", "0 A1 Awake", "0 A2 Awake", "0 B Awake", "0 A Start",
                                                 "0 A1 Start", "0 A2 Start", "0 B Start"}));
    // Sources that play when enabled start between the two passes.
    EXPECT_FALSE(playingInAwake);
    EXPECT_TRUE(playingInStart);
}

// Off is inactive by its own flag, while Child has no flag and is silenced by its inactive parent.
// On shows that hooks do run in this scene, from frame 0 through frame 2.
TEST(Frame, InactiveObjectsGetNoHooks) {
    TestWorld t;
    ProbeHub hub;
    hub.install(t.registry);
    t.addScene("S", R"({"scene": "S", "objects": [
        {"name": "Off", "active": false, "components": [{"type": "Probe"}]},
        {"name": "Parent", "active": false, "children": [{"name": "Child", "components": [{"type": "Probe"}]}]},
        {"name": "On", "components": [{"type": "Probe"}]}]})");
    t.start("S");
    t.frames(2);
    EXPECT_EQ(hub.log,
              (std::vector<std::string>{"0 On Awake", "0 On Start", "0 On Update", "1 On Update", "2 On Update"}));
}

// ---------------------------------------------------------------------------------------------
// Destroy and safe references

constexpr const char* kFamily = R"({"scene": "S", "clips": {"beep": {"length": 5}}, "objects": [
    {"name": "Killer", "components": [{"type": "Probe"}]},
    {"name": "Parent", "components": [{"type": "Probe"}], "children": [
      {"name": "Child", "components": [{"type": "Probe"}, {"type": "AudioSource", "clip": "beep", "enabled": true}],
       "children": [{"name": "Grandchild", "components": [{"type": "Probe"}]}]}]},
    {"name": "Witness", "components": [{"type": "Probe"}]}]})";

// The request comes from Killer, which precedes Parent in the tree, and Witness, which follows it,
// looks at the references later in the same frame. The references cover the object, a descendant
// two levels down and two components, as each must become empty when the subtree ends.
TEST(Destroy, TakesEffectAtStepFiveAndKillsTheWholeSubtree) {
    TestWorld t;
    ProbeHub hub;
    hub.install(t.registry);
    t.addScene("S", kFamily);
    t.start("S");
    Ref<Object> parent = &t.object("Parent");
    Ref<Object> grandchild = &t.object("Parent/Child/Grandchild");
    Ref<AudioSource> source = &t.component<AudioSource>("Parent/Child");
    // Held through the base type, so the check also covers a reference that isn't typed as the
    // concrete component.
    Ref<Component> probe = t.object("Parent/Child").get<Probe>();
    bool seenAliveAfterRequest = false;
    hub.update["Killer"] = [&](Probe& p) {
        // Tied to one frame because parent is empty from the end of frame 2, and dereferencing it
        // again would be invalid.
        if (p.world().frame() == 2) p.world().destroy(*parent);
    };
    hub.update["Witness"] = [&](Probe&) {
        if (t.world.frame() == 2) seenAliveAfterRequest = parent && grandchild && source && probe;
    };
    t.frames(2);
    EXPECT_TRUE(seenAliveAfterRequest);  // later hooks of the same frame still see it
    EXPECT_FALSE(parent);
    EXPECT_FALSE(grandchild);
    EXPECT_FALSE(source);
    EXPECT_FALSE(probe);
    EXPECT_EQ(parent.get(), nullptr);
    EXPECT_EQ(t.world.findObject("Parent/Child"), nullptr);
    // Clears the earlier frames so that the next comparison shows frame 3 alone, where just the
    // two objects outside the subtree still update.
    hub.log.clear();
    t.frames(1);
    EXPECT_EQ(hub.log, (std::vector<std::string>{"3 Killer Update", "3 Witness Update"}));
    // The subtree gives a single line, for the object that was asked for; Child and Grandchild end
    // with it untraced.
    EXPECT_EQ(t.traceWith({"\"destroy\""}),
              (std::vector<std::string>{R"({"t":0.033,"frame":2,"ev":"destroy","obj":"Parent"})"}));
}

// Destroy requests for an object and its descendant in one frame, in either order: each is traced
// once and both end, without touching freed memory.
TEST(Destroy, AParentAndItsChildInOneFrameInEitherOrder) {
    for (bool parentFirst : {true, false}) {
        SCOPED_TRACE(parentFirst ? "parent first" : "child first");
        TestWorld t;
        ProbeHub hub;
        hub.install(t.registry);
        t.addScene("S", kFamily);
        t.start("S");
        hub.update["Killer"] = [&](Probe& p) {
            // Both references are taken before the first request and used after it, which works
            // because a destroy doesn't act until the end of the frame.
            Object& parent = *p.world().findObject("Parent");
            Object& child = *p.world().findObject("Parent/Child");
            if (parentFirst) p.world().destroy(parent);
            p.world().destroy(child);
            p.world().destroy(child);  // a second request changes nothing
            if (!parentFirst) p.world().destroy(parent);
        };
        t.frames(1);
        EXPECT_EQ(t.world.findObject("Parent"), nullptr);
        // Three requests give two lines, one for Parent and one for Child: the repeated request
        // adds none, and the child keeps its own line even when its parent was asked for first.
        EXPECT_EQ(t.traceWith({"\"destroy\""}).size(), 2u);
        // The hook dereferences what findObject returns for Parent, which is null from now on, so
        // it has to go before more frames run. Those frames would then expose a leftover use of
        // the destroyed objects.
        hub.update.clear();
        t.frames(2);
    }
}

// Both the destroy and the load are requested before frame 1 and carried out in it. The destroy
// must still be traced, under the object's full path in the old scene, though that scene is being
// replaced in the same frame.
TEST(Destroy, AskedForBetweenFramesStillTakesEffectWhenTheSceneIsReplacedFirst) {
    TestWorld t;
    ProbeHub hub;
    hub.install(t.registry);
    t.addScene("S", kFamily);
    t.addScene("T", R"({"scene": "T", "objects": [{"name": "New"}]})");
    t.start("S");
    Ref<Object> child = &t.object("Parent/Child");
    t.world.destroy(*child);
    t.world.loadSceneNow("T");
    t.frames(1);
    EXPECT_FALSE(child);
    EXPECT_EQ(t.world.sceneName(), "T");
    const auto destroy = t.traceWith({"\"destroy\""});
    ASSERT_EQ(destroy.size(), 1u);
    EXPECT_EQ(destroy[0], R"({"t":0.017,"frame":1,"ev":"destroy","obj":"Parent/Child"})");
}

// Copy asks for its own destroy in Awake. From then on its subtree is skipped: Inner doesn't even
// get Awake, neither of them gets Start, and Copy's source stays silent. Other has the same
// components and does start and play, so the missing lines can't be blamed on the scene.
TEST(Destroy, AnObjectDestroyedByACreationHookNeverStartsNorPlays) {
    TestWorld t;
    ProbeHub hub;
    hub.logUpdates = false;
    hub.install(t.registry);
    t.addScene("S", R"({"scene": "S", "clips": {"beep": {"length": 1}}, "objects": [
        {"name": "Copy", "components": [{"type": "Probe"}, {"type": "AudioSource", "clip": "beep", "enabled": true}],
         "children": [{"name": "Inner", "components": [{"type": "Probe"}]}]},
        {"name": "Other", "components": [{"type": "Probe"}, {"type": "AudioSource", "clip": "beep", "enabled": true}]}]})");
    hub.awake["Copy"] = [](Probe& p) { p.world().destroy(p.object()); };
    t.start("S");
    EXPECT_EQ(hub.log, (std::vector<std::string>{"0 Copy Awake", "0 Other Awake", "0 Other Start"}));
    // A line must contain both strings to be counted; Copy's destroy line, for example, has no
    // audio in it and doesn't match here.
    EXPECT_TRUE(t.traceWith({"\"audio\"", "\"Copy\""}).empty());
    EXPECT_EQ(t.traceWith({"\"audio\"", "\"Other\""}).size(), 1u);
    EXPECT_EQ(t.world.findObject("Copy"), nullptr);
    // The destroy is carried out within frame 0, at time 0, and not put off until the first frame
    // after start.
    EXPECT_EQ(t.traceWith({"\"destroy\""}),
              (std::vector<std::string>{R"({"t":0.000,"frame":0,"ev":"destroy","obj":"Copy"})"}));
}

// ---------------------------------------------------------------------------------------------
// Keep across loads

constexpr const char* kOne = R"({"scene": "One", "clips": {"music": {"length": 100}}, "objects": [
    {"name": "Holder", "components": [{"type": "Probe"},
      {"type": "AudioSource", "clip": "music", "loop": true, "enabled": true}]},
    {"name": "Level", "components": [{"type": "Probe"}], "children": [
      {"name": "Held", "components": [{"type": "Probe"}]}]}]})";
// Has a Holder of its own, so loading it while the first one is kept briefly gives two objects of
// that name. Level and Held are absent, so a Held found after the load must be the kept one.
constexpr const char* kTwo = R"({"scene": "Two", "clips": {"music": {"length": 100}}, "objects": [
    {"name": "Holder", "components": [{"type": "Probe"},
      {"type": "AudioSource", "clip": "music", "loop": true, "enabled": true}]},
    {"name": "Fresh", "components": [{"type": "Probe"}]}]})";

TEST(KeepAcrossLoads, AKeptObjectOutlivesTheSceneWithoutRestarting) {
    TestWorld t;
    ProbeHub hub;
    hub.logUpdates = false;
    hub.install(t.registry);
    t.addScene("One", kOne);
    t.addScene("Two", kTwo);
    // The first holder keeps itself; a later copy destroys itself, as the music holder does.
    Object* first = nullptr;
    // The first Holder to wake finds the pointer null, records itself and is kept. When scene
    // Two's copy wakes, the pointer holds another object, so the copy destroys itself and returns
    // before it could replace the pointer or be kept.
    hub.awake["Holder"] = [&](Probe& p) {
        if (first && first != &p.object()) {
            p.world().destroy(p.object());
            return;
        }
        first = &p.object();
        p.world().keepAcrossLoads(p.object());
    };
    hub.awake["Held"] = [](Probe& p) { p.world().keepAcrossLoads(p.object()); };  // a child leaves its parent
    bool keptRoutineResumed = false, sceneRoutineResumed = false;
    // Both routines start in frame 0 and are due at 1.0 s, in frame 60. The scene is replaced in
    // frame 30, half way through, so what happens to each wait depends on whether its owner was
    // kept.
    hub.start["Holder"] = [&](Probe& p) { p.StartRoutine(waitThen(1.0, [&] { keptRoutineResumed = true; })); };
    hub.start["Level"] = [&](Probe& p) { p.StartRoutine(waitThen(1.0, [&] { sceneRoutineResumed = true; })); };

    t.start("One");
    // Keeping Held has moved it out from under Level to become a root, so its path is its bare
    // name and it doesn't go when Level does.
    EXPECT_EQ(t.object("Held").path(), "Held");
    Ref<Object> level = &t.object("Level");
    // Frame 0 ran in start, so this ends with frame 29.
    t.frames(29);
    AudioSource& music = t.component<AudioSource>("Holder");
    const double before = music.preciseTime();
    t.world.loadSceneNow("Two");
    t.frames(1);  // frame 30 replaces the scene
    EXPECT_EQ(t.world.sceneName(), "Two");
    EXPECT_FALSE(level);
    EXPECT_EQ(&t.object("Holder"), first);  // still the first one (the copy is gone)
    // The kept roots are in the order they were asked for: Holder woke first and has index 0, Held
    // has index 1.
    EXPECT_EQ(&t.object("Held"), t.world.keptRoots()[1].get());
    EXPECT_EQ(&t.component<AudioSource>("Holder"), &music);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_NEAR(music.preciseTime(), before + kStep, 1e-9);  // no restart
    EXPECT_EQ(t.traceWith({"\"audio\""}).size(), 1u);        // started once, in frame 0
    // The second Holder Awake, in frame 30, is the copy's; it has no Start because it destroyed
    // itself. The kept Holder and Held get neither hook again, and Fresh goes through both in the
    // frame of the load.
    EXPECT_EQ(hub.log, (std::vector<std::string>{"0 Holder Awake", "0 Level Awake", "0 Held Awake", "0 Holder Start",
                                                 "0 Level Start", "0 Held Start", "30 Holder Awake", "30 Fresh Awake",
                                                 "30 Fresh Start"}));
    // Well past the 1.0 s at which both waits would have ended, so a flag still false means the
    // routine was ended and not merely late.
    t.runUntil(2.0);
    EXPECT_TRUE(keptRoutineResumed);    // the kept owner's routine goes on
    EXPECT_FALSE(sceneRoutineResumed);  // the scene's ended with it
}

// ---------------------------------------------------------------------------------------------
// Timed routines

struct WaitCase {
    // The frame in which the routine is started; the wait counts from that frame's time.
    int startFrame;
    double seconds;
    int resumeFrame;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// WaitCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << "a wait of " << c.seconds << " s from frame " << c.startFrame << " ends in frame " << c.resumeFrame;
}

class TimedRoutine : public ::testing::TestWithParam<WaitCase> {};

TEST_P(TimedRoutine, EndsAtTheFirstFrameWhoseTimeIsAtLeastStartPlusWait) {
    const WaitCase c = GetParam();
    TestWorld t;
    ProbeHub hub;
    hub.logUpdates = false;
    hub.install(t.registry);
    t.addScene("S", R"({"scene": "S", "objects": [{"name": "P", "components": [{"type": "Probe"}]}]})");
    auto begin = [&](Probe& p) {
        // Update runs in each frame, so the check keeps the routine from being started more than
        // once. For start frame 0 the start hook is used instead, and it runs once by itself.
        if (p.world().frame() == c.startFrame) p.StartRoutine(waitThen(c.seconds, [&p] { p.note("resumed"); }));
    };
    if (c.startFrame == 0)
        hub.start["P"] = begin;
    else
        hub.update["P"] = begin;
    t.start("S");
    // Runs five frames past the expected one. The last log line must still be the resume in that
    // exact frame, so a late resume or a second one fails.
    t.frames(c.resumeFrame + 5);
    EXPECT_EQ(hub.log.back(), std::to_string(c.resumeFrame) + " P resumed");
}

// From frame 3, 0.02 s is due at 0.05 + 0.02 = 0.07 s; frame 4 is at 0.0667, too early, so it ends
// in frame 5 at 0.0833. Waits such as 0.25 s from frame 10 fall exactly on a frame, 25, and
// rounding error must not push them to the next. A wait of 0 ends in its own frame, since routines
// run after the hooks.
INSTANTIATE_TEST_SUITE_P(Waits, TimedRoutine,
                         ::testing::Values(WaitCase{0, 0.0, 0}, WaitCase{0, 0.01, 1}, WaitCase{0, 0.5, 30},
                                           WaitCase{7, 1.0 / 60.0, 8}, WaitCase{10, 0.25, 25}, WaitCase{3, 0.02, 5},
                                           WaitCase{0, 3.0, 180}, WaitCase{60, 2.0, 180}),
                         [](const auto& info) {
                             // Test names may hold just letters, digits and underscores and must
                             // be unique, so seconds are written as whole microseconds: 0.25 s
                             // from frame 10 becomes Wait250000usFromFrame10.
                             return "Wait" + std::to_string(std::lround(info.param.seconds * 1e6)) + "usFromFrame" +
                                    std::to_string(info.param.startFrame);
                         });

TEST(TimedRoutine, WaitsInSequenceAndEndsWithItsOwner) {
    TestWorld t;
    ProbeHub hub;
    hub.logUpdates = false;
    hub.install(t.registry);
    t.addScene("S", R"({"scene": "S", "objects": [
        {"name": "Owner", "components": [{"type": "Probe"}]},
        {"name": "Parent", "children": [{"name": "Doomed", "components": [{"type": "Probe"}]}]},
        {"name": "Late", "components": [{"type": "Probe"}]}]})");
    bool freed = false, resumed = false, lateResumed = false;
    hub.start["Owner"] = [](Probe& p) {
        // The lambda is a temporary that is gone once this statement ends, while its coroutine
        // lives on. It therefore captures nothing and gets the probe as a parameter, which the
        // coroutine frame keeps; a captured p would dangle after the first wait.
        p.StartRoutine([](Probe& q) -> Routine {
            co_await WaitSeconds{0.5};
            q.note("first");
            // Counts from the frame in which the first wait ended, so the second note comes at 0.5
            // + 0.5 = 1.0 s, in frame 60.
            co_await WaitSeconds{0.5};
            q.note("second");
        }(p));
    };
    // Due in frame 60, but the owner goes in frame 11 with its parent, so the frame must be freed
    // while still suspended.
    hub.start["Doomed"] = [&](Probe& p) { p.StartRoutine(guardedWait(1.0, &freed, &resumed)); };
    // The owner's destroy is requested in the frame the wait ends: routines run before destroys.
    hub.start["Late"] = [&](Probe& p) { p.StartRoutine(waitThen(0.5, [&] { lateResumed = true; })); };
    hub.update["Late"] = [](Probe& p) {
        if (p.world().frame() == 30) p.world().destroy(p.object());
    };
    t.start("S");
    t.frames(10);
    t.world.destroy(*t.world.findObject("Parent"));  // the owner goes with its parent
    t.runUntil(3.0);
    EXPECT_TRUE(hub.has("30 Owner first"));
    EXPECT_TRUE(hub.has("60 Owner second"));
    // Checked at 3.0 s, long after the wait would have ended. Together with freed it shows that
    // the routine was destroyed and neither resumed nor left behind.
    EXPECT_FALSE(resumed);
    EXPECT_TRUE(freed);
    EXPECT_TRUE(lateResumed);
}

TEST(TimedRoutine, KeepsTheWorldQuietOnlyUntilItsWaitEnds) {
    // What a platform may leave unpresented: up to the routine's wait, nothing with input waiting or
    // a finger down, and nothing due at all once the routine has ended.
    TestWorld t;
    ProbeHub hub;
    hub.logUpdates = false;
    hub.install(t.registry);
    t.addScene("S", R"({"scene": "S", "objects": [{"name": "P", "components": [{"type": "Probe"}]}]})");
    hub.start["P"] = [](Probe& p) { p.StartRoutine(waitThen(0.5, [&p] { p.note("resumed"); })); };
    t.start("S");
    // The value is a point in world time, not a remaining duration, so it is still 0.5 ten frames
    // later.
    EXPECT_DOUBLE_EQ(t.world.quietUntil(), 0.5);
    t.frames(10);
    EXPECT_DOUBLE_EQ(t.world.quietUntil(), 0.5);
    t.world.queueInput({InputEvent::Kind::Back, {}, 0, 0, "back key"});
    // Equal to the current time means there is no quiet stretch at all: the next frame must run to
    // take the queued input.
    EXPECT_EQ(t.world.quietUntil(), t.world.time()) << "input waits";
    // Reaches frame 35, which uses up the back key and passes the routine's end in frame 30. With
    // nothing else due, the quiet then has no end.
    t.frames(25);
    EXPECT_TRUE(hub.has("30 P resumed"));
    EXPECT_EQ(t.world.quietUntil(), std::numeric_limits<double>::infinity());
    // Given infinity as its last value, the press is still held after its own frame has run. The
    // quiet stays suspended until the Release below.
    t.world.queueInput({InputEvent::Kind::TapAt, {}, 5, 5, "tap", std::numeric_limits<double>::infinity()});
    t.frames(1);
    EXPECT_EQ(t.world.quietUntil(), t.world.time()) << "a finger is down";
    t.world.queueInput({InputEvent::Kind::Release, {}, 0, 0, "release", 0.0});
    t.frames(1);
    EXPECT_EQ(t.world.quietUntil(), std::numeric_limits<double>::infinity());
}

// ---------------------------------------------------------------------------------------------
// Back key and quitting

TEST(BackKey, IsDownInExactlyOneFramePerPress) {
    // Both presses are queued before frame 1, yet each gets a frame of its own. The third frame
    // shows that the key is up again once the queue is empty.
    TestWorld t;
    ProbeHub hub;
    hub.install(t.registry);
    t.addScene("S", R"({"scene": "S", "objects": [{"name": "P", "components": [{"type": "Probe"}]}]})");
    hub.update["P"] = [](Probe& p) {
        if (p.world().backKeyDown()) p.note("back");
    };
    t.start("S");
    t.world.queueInput({InputEvent::Kind::Back, {}, 0, 0, "test"});
    t.world.queueInput({InputEvent::Kind::Back, {}, 0, 0, "test"});
    t.frames(3);
    EXPECT_TRUE(hub.has("1 P back"));
    EXPECT_TRUE(hub.has("2 P back"));  // a second press in one frame waits for the next
    EXPECT_FALSE(hub.has("3 P back"));
    EXPECT_EQ(t.traceWith({"\"back\""}), (std::vector<std::string>{R"({"t":0.017,"frame":1,"ev":"back"})",
                                                                   R"({"t":0.033,"frame":2,"ev":"back"})"}));
}

TEST(Quit, EndsTheRunOnceAndIsTraced) {
    TestWorld t;
    ProbeHub hub;
    hub.install(t.registry);
    t.addScene("S", R"({"scene": "S", "objects": [{"name": "P", "components": [{"type": "Probe"}]}]})");
    hub.update["P"] = [](Probe& p) {
        if (p.world().frame() == 3) {
            p.world().quit();
            // A second call in the same hook must not add another quit line to the trace.
            p.world().quit();
        }
    };
    t.start("S");
    // Asks for far more frames than will run: the world stops at frame 3, where the quit was made.
    t.frames(100);
    EXPECT_TRUE(t.world.quitRequested());
    EXPECT_EQ(t.world.frame(), 3);
    EXPECT_EQ(t.traceWith({"\"quit\""}), (std::vector<std::string>{R"({"t":0.050,"frame":3,"ev":"quit"})"}));
}

// Quitting in a frame where more is due: the hooks after the one that quits, two timed routines
// whose waits end then, and a destroy asked for earlier in the frame. Whether a frame hook or the
// first routine quits, nothing of that frame runs after it, and the trace ends with the quit.
TEST(Quit, NothingRunsOrIsTracedAfterItInItsOwnFrame) {
    for (bool routineQuits : {false, true}) {
        SCOPED_TRACE(routineQuits ? "a routine quits" : "a frame hook quits");
        TestWorld t;
        ProbeHub hub;
        hub.install(t.registry);
        t.addScene("S", R"({"scene": "S", "controllers": {"c": {"states": [{"name": "A", "length": 1, "loop": true},
                                                                          {"name": "B", "length": 1}]}},
          "objects": [{"name": "P", "components": [{"type": "Probe"}]},
                      {"name": "Late", "components": [{"type": "Probe"}]},
                      {"name": "Anim", "components": [{"type": "Animator", "controller": "c"}]},
                      {"name": "Doomed"}]})");
        hub.start["P"] = [&](Probe& p) {
            // Both routines wait equally long, and the one started first is resumed first. That
            // order lets the first one's quit cut off the second. Its Play comes before the quit
            // and so is still traced.
            p.StartRoutine(waitThen(0.5, [&p, routineQuits] {  // due in frame 30
                p.note("first routine");
                p.world().findObject("Anim")->get<Animator>()->Play("B");
                if (routineQuits) p.world().quit();
            }));
            p.StartRoutine(waitThen(0.5, [&p] {
                p.note("second routine");
                p.world().findObject("Anim")->get<Animator>()->Play("A");
            }));
        };
        hub.update["P"] = [routineQuits](Probe& p) {
            if (!routineQuits && p.world().frame() == 30) p.world().quit();
        };
        // Late follows P in the tree. If P's hook quits, this isn't reached and no destroy is
        // asked for; if the routine quits, the request has already been made and must be dropped.
        hub.update["Late"] = [](Probe& p) {
            if (p.world().frame() == 30) p.world().destroy(*p.world().findObject("Doomed"));
        };
        t.start("S");
        // An error in loading the scene would leave the later checks meaningless, so the test ends
        // here with the first message.
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
        t.frames(40);
        EXPECT_EQ(t.world.frame(), 30);
        EXPECT_EQ(hub.frame(30), routineQuits
                                     ? (std::vector<std::string>{"30 P Update", "30 Late Update", "30 P first routine"})
                                     : (std::vector<std::string>{"30 P Update"}));
        ASSERT_FALSE(t.trace.empty());
        EXPECT_EQ(t.trace.back(), R"({"t":0.500,"frame":30,"ev":"quit"})");
        EXPECT_EQ(t.traceWith({"\"destroy\""}).size(), 0u);
        // When the routine quits, the one line is its own change to B; the second routine's change
        // to A would make it two. When the hook quits, neither routine is resumed, so there is
        // none.
        EXPECT_EQ(t.traceWith({"\"play\""}).size(), routineQuits ? 1u : 0u);
    }
}

// ---------------------------------------------------------------------------------------------
// Determinism

std::vector<std::string> runScenario() {
    // The world is built anew on each call, so two runs share nothing through it, and a difference
    // between their traces must come from something other than the inputs.
    TestWorld t;
    // Loop and clip lengths and the exit times don't line up with each other or with the taps, so
    // state changes, loops and clip ends fall in varied frames.
    t.addScene("S", R"({"scene": "S",
      "controllers": {"c": {"states": [{"name": "A", "length": 0.7, "loop": true}, {"name": "B", "length": 0.3}],
                            "transitions": [{"from": "A", "to": "B", "exitTime": 0.9, "duration": 0.1},
                                            {"from": "B", "to": "A", "exitTime": 1, "duration": 0.05}]}},
      "clips": {"a": {"length": 0.4}, "b": {"length": 0.25}},
      "objects": [
        {"name": "Anim", "transform": {"scale": 0.5}, "components": [{"type": "Animator", "controller": "c"}]},
        {"name": "Snd", "components": [{"type": "AudioSource", "clip": "a", "enabled": true, "volume": 0.3}]},
        {"name": "Loop", "components": [{"type": "AudioSource", "clip": "b", "loop": true, "enabled": true}]},
        {"name": "Btn", "components": [{"type": "Button"}]}]})");
    t.start("S");
    // A tap runs a frame of its own, so a round takes 8 frames and the loop 160, about 2.7 s. The
    // animator is sent to B in rounds 0, 3, 6 and so on, and the sound is on after even rounds.
    // The button's x scale is 0 after even rounds, so the taps alternate between a full and a
    // flattened button.
    for (int i = 0; i < 20; ++i) {
        t.tap("Btn");
        t.frames(7);
        t.component<Animator>("Anim").Play(i % 3 ? "A" : "B");
        t.component<AudioSource>("Snd").setEnabled(i % 2 == 0);
        t.object("Btn").setScale({static_cast<float>(i % 2), 1, 1});
    }
    t.back();
    return t.trace;
}

TEST(Determinism, TheSameInputsGiveTheSameTraceBytes) {
    const std::vector<std::string> first = runScenario();
    const std::vector<std::string> second = runScenario();
    // Two empty or nearly empty traces would be equal as well, so the comparison counts for
    // something only if enough was recorded.
    EXPECT_GT(first.size(), 60u);
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace ll

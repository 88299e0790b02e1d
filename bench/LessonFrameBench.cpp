// One lesson frame (the host's step with the controller's poll groups) in a steady close-up and in a
// sing-along of a 26-letter scene, with the trace off: time per frame and heap allocations per frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AllocationCounter.h"
#include "CpuClock.h"
#include "content/SceneLoader.h"
#include "host/World.h"
#include "json/JsonText.h"
#include "lesson/EnglishAlphaModels.h"
#include "registry/StandardRegistry.h"

namespace ll {
namespace {

// A scene's JSON text, put together from parts already written as JSON.
using Json = std::string;
using Members = std::vector<std::pair<std::string, Json>>;

// Quotes and escapes a plain string; names and keys go through here, while the other helpers
// expect values that are JSON already.
Json text(std::string_view s) {
    Json out;
    appendJsonText(out, s);
    return out;
}

Json number(double d) {
    Json out;
    appendJsonNumber(out, d);
    return out;
}

Json flag(bool b) { return b ? "true" : "false"; }

// Joins the members in the order given, without checking for repeated keys. A length above 1 means
// something already follows the opening brace, so a comma is due: one member loop with flag(true)
// gives {"loop":true}, and no members give {}.
Json object(const Members& members) {
    Json out = "{";
    for (const auto& [key, value] : members) {
        if (out.size() > 1) out += ',';
        out += text(key) + ":" + value;
    }
    return out + "}";
}

Json array(const std::vector<Json>& elements) {
    Json out = "[";
    for (const Json& e : elements) {
        if (out.size() > 1) out += ',';
        out += e;
    }
    return out + "]";
}

// Takes its members by value because it adds the type to them; the type therefore comes last in
// the object.
Json component(const std::string& type, Members extra = {}) {
    extra.emplace_back("type", text(type));
    return object(extra);
}

// A Button whose tap calls an operation on a component of the target object. An empty argument
// leaves the key out altogether.
Json button(const std::string& target, const std::string& type, const std::string& op, const std::string& arg = {}) {
    Members onTap = {{"target", text(target)}, {"component", text(type)}, {"operation", text(op)}};
    if (!arg.empty()) onTap.emplace_back("argument", text(arg));
    return component("Button", {{"onTap", object(onTap)}});
}

// A null children pointer leaves the key out. The list is only read during the call, so callers
// may pass the address of a local.
Json named(const std::string& name, const std::vector<Json>& components, const std::vector<Json>* children = nullptr) {
    Members members = {{"name", text(name)}, {"components", array(components)}};
    if (children) members.emplace_back("children", array(*children));
    return object(members);
}

// The name of the i-th item: the letters, then the letters again numbered ("A1", "B1", ...).
std::string itemName(int i) {
    // Item 0 is "A", 25 is "Z", 26 is "A1" and 2,599 is "Z99". The number grows each time the
    // letters start over, so no two items share a name, and the paths built from the names stay
    // distinct.
    std::string name(1, static_cast<char>('A' + i % 26));
    if (i >= 26) name += std::to_string(i / 26);
    return name;
}

// "ABC Level" with `count` items (26 letters by default): each with its song, example sound and
// example model.
std::string alphabetScene(double songLength, int count = 26) {
    // The items share these clips, so the one song length sets the pace of the whole sing-along: 1
    // s gives frequent cues, a million seconds a letter that goes on singing.
    const Json clips = object({{"music", object({{"length", number(60.0)}})},
                               {"song", object({{"length", number(songLength)}})},
                               {"sound", object({{"length", number(2.0)}})}});
    std::vector<Json> canvas = {
        named("ZoomOut", {component("ZoomOut5050Script"), button("Level/Models", "EnglishAlphaModels", "ZoomOutL")}),
        named("Back", {component("ABClevel"), button("Level/Canvas/Back", "ABClevel", "Playback")}),
        named("Play", {component("PlayButtonScript"), button("Level/Models", "EnglishAlphaModels", "SongAudioPlay"),
                       component("Image")}),
        named("Stop", {component("StopButtonScript"), button("Level/Models", "EnglishAlphaModels", "SongAudioStop"),
                       component("Image")}),
    };
    std::vector<Json> items;
    for (int i = 0; i < count; ++i) {
        const std::string name = itemName(i);
        // The button and its item are made in the same pass from the same name, which keeps the
        // path right: for i = 12, "SelectM" passes "Level/Models/M" to ZoomInL.
        canvas.push_back(
            named("Select" + name, {component("AlphabetButton"),
                                    button("Level/Models", "EnglishAlphaModels", "ZoomInL", "Level/Models/" + name)}));
        const std::vector<Json> children = {
            named("Song", {component("SongAudio"), component("AudioSource", {{"clip", text("song")}})}),
            named("Sound", {component("ExampleAudio"), component("AudioSource", {{"clip", text("sound")}})}),
            named("Example",
                  {component("ExampleModelClass"), component("Animator", {{"controller", text("example")}})}),
        };
        items.push_back(
            named(name, {component("Letterscript"), component("Animator", {{"controller", text("item")}})}, &children));
    }
    auto state = [](const char* name, double length, bool loop = false) {
        return object({{"name", text(name)}, {"length", number(length)}, {"loop", flag(loop)}});
    };
    // The only transition in the scene's controllers: it leads an item from its zoom-out back to
    // the looping "New State". The other states have no transition of their own.
    const Json transition = object({{"from", text("ZoomOut5050")},
                                    {"to", text("New State")},
                                    {"exitTime", number(1.0)},
                                    {"duration", number(0.2)}});
    const Json controllers = object({
        {"item", object({{"states", array({state("New State", 1.0, true), state("ZoomIn5050", 0.5),
                                           state("ZoomOut5050", 0.5), state("ZoomInMiddle", 0.5),
                                           state("ZoomOutMiddle", 0.5), state("StopIdle", 1.0, true)})},
                         {"transitions", array({transition})}})},
        {"plane", object({{"states", array({state("Idle", 1.0, true), state("FadeIn", 0.5), state("FadeOut", 0.5)})}})},
        {"example", object({{"states", array({state("Idle", 1.0, true), state("Example FadeIn", 0.5),
                                              state("Example FadeOut", 0.5)})}})},
    });
    // The music is a root object beside "Level", and the only source here that is given the loop
    // and enabled flags.
    const Json music = named(
        "Music", {component("BGAudio"),
                  component("AudioSource", {{"clip", text("music")}, {"loop", flag(true)}, {"enabled", flag(true)}})});
    const std::vector<Json> levelChildren = {
        named("Canvas", {component("CanvasScript")}, &canvas),
        named("Plane", {component("PlaneScript"), component("Animator", {{"controller", text("plane")}})}),
        named("Models", {component("EnglishAlphaModels")}, &items),
    };
    const Json level = named("Level", {component("Level"), component("RootScript")}, &levelChildren);
    return object({{"scene", text("ABC Level")},
                   {"controllers", controllers},
                   {"clips", clips},
                   {"objects", array({music, level})}});
}

// Answers a request for any scene name with its one text. It keeps a reference to the registry,
// which must outlive it.
class OneScene : public SceneProvider {
public:
    OneScene(const ComponentRegistry& registry, std::string json) : registry_(registry), json_(std::move(json)) {}
    SceneLoad loadNow(std::string_view) override { return parseScene(json_, "bench.json", ".", registry_); }

private:
    const ComponentRegistry& registry_;
    std::string json_;
};

// A loaded lesson, one step in and ready to be tapped.
struct Lesson {
    explicit Lesson(double songLength, int items = 26)
        : registry(makeStandardRegistry()), scenes(registry, alphabetScene(songLength, items)), world(scenes) {
        // Set before the load, so that an error reported while loading or in any later step
        // throws, rather than leaving a benchmark to time a broken scene.
        world.onError = [](const std::string& e) { throw std::runtime_error(e); };
        world.loadSceneNow("ABC Level");
        world.step();
    }
    // The tap is only queued, so a step follows at once to take it in. Every tap thus also moves
    // the lesson on by one frame.
    void tap(const std::string& target) {
        world.queueInput({InputEvent::Kind::Tap, target, 0, 0, "bench"});
        world.step();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step();
    }
    // Neither the object nor the component is checked for null: the scene has to have
    // EnglishAlphaModels on "Level/Models", as alphabetScene writes it. The reference is good only
    // while the lesson lives.
    EnglishAlphaModels& controller() { return *world.findObject("Level/Models")->get<EnglishAlphaModels>(); }

    // The order of these three matters: the scenes refer to the registry and the world is built on
    // the scenes, so they are made in this order and destroyed in reverse.
    ComponentRegistry registry;
    OneScene scenes;
    World world;
};

// Takes the count first, before the counter's own entry can allocate. The result is an average and
// need not be whole: 5 allocations over 1,000 frames give 0.005, so even a rare one shows.
void reportAllocations(benchmark::State& state, std::uint64_t before) {
    const double allocations = static_cast<double>(bench::allocationCount() - before);
    state.counters["allocs/frame"] = benchmark::Counter(allocations / static_cast<double>(state.iterations()));
}

// A close-up waiting for the zoom-out tap: every check of the close-up group runs each frame, the
// zoom-in's two cues finding their keys recorded.
void BM_CloseUpFrame(benchmark::State& state) {
    Lesson lesson(3.0);
    // The 60 frames after the tap keep the start of the zoom-in, and the work it does once, out of
    // the timing and the allocation count.
    lesson.tap("SelectM");
    lesson.frames(60);
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state) lesson.world.step();
    reportAllocations(state, before);
}
BENCHMARK(BM_CloseUpFrame);

// A letter singing a long song: the song group's three checks each frame.
void BM_SingAlongSteadyFrame(benchmark::State& state) {
    // A song of a million seconds keeps the same letter singing through the measured frames, so
    // the cues that pass from one letter to the next do not mix in.
    Lesson lesson(1.0e6);
    lesson.tap("Play");
    lesson.frames(60);
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state) lesson.world.step();
    reportAllocations(state, before);
}
BENCHMARK(BM_SingAlongSteadyFrame);

// The steady sing-along frame of a lesson with 26, 260 and 2,600 items, all resting but the one
// that sings, measured turn about in one run (CPU time): what a frame costs as the resting items
// multiply.
void BM_SingAlongRestingItems(benchmark::State& state) {
    const int counts[] = {26, 260, 2600};
    // Held by pointer so that each lesson stays where it was built when the vector grows; its
    // scenes hold a reference to the registry inside the same lesson and could not follow a move.
    std::vector<std::unique_ptr<Lesson>> lessons;
    for (int count : counts) {
        lessons.push_back(std::make_unique<Lesson>(1.0e6, count));
        lessons.back()->tap("Play");
        lessons.back()->frames(60);
    }
    constexpr int kFrames = 200;
    // One total for each lesson, in the order of counts; the names of the counters below rely on
    // the two lists matching.
    double seconds[3] = {};
    for (auto _ : state)
        for (std::size_t i = 0; i < lessons.size(); ++i) {
            // Taking turns within an iteration spreads any slow spell of the machine over all
            // three sizes. The clock is read only around each batch of 200 frames, so its own cost
            // hardly weighs on a frame.
            const double start = bench::threadCpuSeconds();
            for (int f = 0; f < kFrames; ++f) lessons[i]->world.step();
            seconds[i] += bench::threadCpuSeconds() - start;
        }
    // Frames run by each lesson, not by the three together: 10 iterations make 2,000, and 0.002 s
    // spent on them comes to 1,000 ns a frame.
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    for (std::size_t i = 0; i < lessons.size(); ++i)
        state.counters["ns_" + std::to_string(counts[i])] = seconds[i] / frames * 1e9;
    // Every lesson ran the same number of frames, so the totals can be divided directly. Each
    // ratio compares a tenfold step in the number of items.
    state.counters["x260_vs_26"] = seconds[1] / seconds[0];
    state.counters["x2600_vs_260"] = seconds[2] / seconds[1];
}
// The time printed for an iteration covers 600 steps, 200 for each lesson; the cost of one frame
// is in the ns_ counters.
BENCHMARK(BM_SingAlongRestingItems)->Unit(benchmark::kMicrosecond);

// Whole sing-alongs of 26 letters (1 s songs), cue frames included; restarted when one ends.
void BM_SingAlongRunningFrame(benchmark::State& state) {
    Lesson lesson(1.0);
    EnglishAlphaModels& controller = lesson.controller();
    lesson.tap("Play");
    // A first pass gives every key its storage; later passes reuse it.
    while (controller.runUpdateSongFlag()) lesson.world.step();
    // Starts the second pass before counting begins, so the frame of the tap itself is not
    // measured.
    lesson.tap("Play");
    const std::uint64_t before = bench::allocationCount();
    std::uint64_t restarts = 0;
    for (auto _ : state) {
        lesson.world.step();
        // The flag drops when the sing-along is over. The restart calls the controller directly
        // rather than tapping, which keeps the building and queueing of an input event out of the
        // figures; what SongAudioPlay itself costs is included.
        if (!controller.runUpdateSongFlag()) {
            controller.SongAudioPlay();
            ++restarts;
        }
    }
    reportAllocations(state, before);
    state.counters["restarts"] = benchmark::Counter(static_cast<double>(restarts));
}
BENCHMARK(BM_SingAlongRunningFrame);

// The same with the trace on, written to nowhere: what the simulator pays per frame.
void BM_SingAlongRunningFrameTraced(benchmark::State& state) {
    Lesson lesson(1.0);
    EnglishAlphaModels& controller = lesson.controller();
    std::size_t bytes = 0;
    // Adds up the lengths and stores nothing, so the time is that of making the lines, not of
    // keeping them.
    lesson.world.trace().setSink([&bytes](std::string_view line) { bytes += line.size(); });
    // No pass is run beforehand here, so the first pass, where the keys get their storage, is part
    // of the time. No allocation figure is reported for this one.
    lesson.tap("Play");
    for (auto _ : state) {
        lesson.world.step();
        if (!controller.runUpdateSongFlag()) controller.SongAudioPlay();
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_SingAlongRunningFrameTraced);

}  // namespace
}  // namespace ll

namespace ll {
namespace {

// The controller's poll groups alone (its frame hook), in the same two steady states.
void BM_CloseUpPollGroups(benchmark::State& state) {
    Lesson lesson(3.0);
    EnglishAlphaModels& controller = lesson.controller();
    lesson.tap("SelectM");
    lesson.frames(60);
    const std::uint64_t before = bench::allocationCount();
    // Update is called without a step of the world, so each call finds the lesson as the 60 frames
    // left it. Set against BM_CloseUpFrame, this shows how much of a frame goes to the
    // controller's polling.
    for (auto _ : state) controller.Update();
    reportAllocations(state, before);
}
BENCHMARK(BM_CloseUpPollGroups);

// Sets up the same singing letter as BM_SingAlongSteadyFrame, then times the controller's hook
// alone.
void BM_SingAlongPollGroups(benchmark::State& state) {
    Lesson lesson(1.0e6);
    EnglishAlphaModels& controller = lesson.controller();
    lesson.tap("Play");
    lesson.frames(60);
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state) controller.Update();
    reportAllocations(state, before);
}
BENCHMARK(BM_SingAlongPollGroups);

}  // namespace
}  // namespace ll

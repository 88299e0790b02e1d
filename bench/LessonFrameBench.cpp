// One lesson frame (the host's step with the controller's poll groups) in a steady close-up and in a
// sing-along of a 26-letter scene, with the trace off: time per frame and heap allocations per frame.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "CpuClock.h"
#include "content/SceneLoader.h"
#include "host/World.h"
#include "lesson/EnglishAlphaModels.h"
#include "registry/StandardRegistry.h"

namespace ll {
namespace {

using nlohmann::json;

json component(const std::string& type, json extra = json::object()) {
    extra["type"] = type;
    return extra;
}

json button(const std::string& target, const std::string& type, const std::string& op, const std::string& arg = {}) {
    json onTap = {{"target", target}, {"component", type}, {"operation", op}};
    if (!arg.empty()) onTap["argument"] = arg;
    return component("Button", {{"onTap", onTap}});
}

// The name of the i-th item: the letters, then the letters again numbered ("A1", "B1", ...).
std::string itemName(int i) {
    std::string name(1, static_cast<char>('A' + i % 26));
    if (i >= 26) name += std::to_string(i / 26);
    return name;
}

// "ABC Level" with `count` items (26 letters by default): each with its song, example sound and
// example model.
std::string alphabetScene(double songLength, int count = 26) {
    json clips = {{"music", {{"length", 60.0}}}, {"song", {{"length", songLength}}}, {"sound", {{"length", 2.0}}}};
    json canvas = json::array({
        {{"name", "ZoomOut"},
         {"components", {component("ZoomOut5050Script"), button("Level/Models", "EnglishAlphaModels", "ZoomOutL")}}},
        {{"name", "Back"},
         {"components", {component("ABClevel"), button("Level/Canvas/Back", "ABClevel", "Playback")}}},
        {{"name", "Play"},
         {"components",
          {component("PlayButtonScript"), button("Level/Models", "EnglishAlphaModels", "SongAudioPlay"),
           component("Image")}}},
        {{"name", "Stop"},
         {"components",
          {component("StopButtonScript"), button("Level/Models", "EnglishAlphaModels", "SongAudioStop"),
           component("Image")}}},
    });
    json items = json::array();
    for (int i = 0; i < count; ++i) {
        const std::string name = itemName(i);
        canvas.push_back({{"name", "Select" + name},
                          {"components",
                           {component("AlphabetButton"),
                            button("Level/Models", "EnglishAlphaModels", "ZoomInL", "Level/Models/" + name)}}});
        items.push_back({{"name", name},
                         {"components", {component("Letterscript"), component("Animator", {{"controller", "item"}})}},
                         {"children",
                          {{{"name", "Song"},
                            {"components", {component("SongAudio"), component("AudioSource", {{"clip", "song"}})}}},
                           {{"name", "Sound"},
                            {"components", {component("ExampleAudio"), component("AudioSource", {{"clip", "sound"}})}}},
                           {{"name", "Example"},
                            {"components",
                             {component("ExampleModelClass"), component("Animator", {{"controller", "example"}})}}}}}});
    }
    auto state = [](const char* name, double length, bool loop = false) {
        return json{{"name", name}, {"length", length}, {"loop", loop}};
    };
    json controllers;
    controllers["item"]["states"] = {state("New State", 1.0, true), state("ZoomIn5050", 0.5),
                                     state("ZoomOut5050", 0.5),     state("ZoomInMiddle", 0.5),
                                     state("ZoomOutMiddle", 0.5),   state("StopIdle", 1.0, true)};
    controllers["item"]["transitions"] = {
        {{"from", "ZoomOut5050"}, {"to", "New State"}, {"exitTime", 1.0}, {"duration", 0.2}}};
    controllers["plane"]["states"] = {state("Idle", 1.0, true), state("FadeIn", 0.5), state("FadeOut", 0.5)};
    controllers["example"]["states"] = {state("Idle", 1.0, true), state("Example FadeIn", 0.5),
                                        state("Example FadeOut", 0.5)};
    json music = {
        {"name", "Music"},
        {"components",
         {component("BGAudio"), component("AudioSource", {{"clip", "music"}, {"loop", true}, {"enabled", true}})}}};
    json level = {{"name", "Level"}, {"components", {component("Level"), component("RootScript")}}};
    level["children"] = {{{"name", "Canvas"}, {"components", {component("CanvasScript")}}, {"children", canvas}},
                         {{"name", "Plane"},
                          {"components", {component("PlaneScript"), component("Animator", {{"controller", "plane"}})}}},
                         {{"name", "Models"}, {"components", {component("EnglishAlphaModels")}}, {"children", items}}};
    json scene = {{"scene", "ABC Level"}, {"controllers", controllers}, {"clips", clips}};
    scene["objects"] = {music, level};
    return scene.dump();
}

class OneScene : public SceneProvider {
public:
    OneScene(const ComponentRegistry& registry, std::string json) : registry_(registry), json_(std::move(json)) {}
    SceneLoad loadNow(std::string_view) override { return parseScene(json_, "bench.json", ".", registry_); }

private:
    const ComponentRegistry& registry_;
    std::string json_;
};

struct Lesson {
    explicit Lesson(double songLength, int items = 26)
        : registry(makeStandardRegistry()), scenes(registry, alphabetScene(songLength, items)), world(scenes) {
        world.onError = [](const std::string& e) { throw std::runtime_error(e); };
        world.loadSceneNow("ABC Level");
        world.step();
    }
    void tap(const std::string& target) {
        world.queueInput({InputEvent::Kind::Tap, target, 0, 0, "bench"});
        world.step();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step();
    }
    EnglishAlphaModels& controller() { return *world.findObject("Level/Models")->get<EnglishAlphaModels>(); }

    ComponentRegistry registry;
    OneScene scenes;
    World world;
};

void reportAllocations(benchmark::State& state, std::uint64_t before) {
    const double allocations = static_cast<double>(bench::allocationCount() - before);
    state.counters["allocs/frame"] = benchmark::Counter(allocations / static_cast<double>(state.iterations()));
}

// A close-up waiting for the zoom-out tap: every check of the close-up group runs each frame, the
// zoom-in's two cues finding their keys recorded.
void BM_CloseUpFrame(benchmark::State& state) {
    Lesson lesson(3.0);
    lesson.tap("SelectM");
    lesson.frames(60);
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state) lesson.world.step();
    reportAllocations(state, before);
}
BENCHMARK(BM_CloseUpFrame);

// A letter singing a long song: the song group's three checks each frame.
void BM_SingAlongSteadyFrame(benchmark::State& state) {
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
    std::vector<std::unique_ptr<Lesson>> lessons;
    for (int count : counts) {
        lessons.push_back(std::make_unique<Lesson>(1.0e6, count));
        lessons.back()->tap("Play");
        lessons.back()->frames(60);
    }
    constexpr int kFrames = 200;
    double seconds[3] = {};
    for (auto _ : state)
        for (std::size_t i = 0; i < lessons.size(); ++i) {
            const double start = bench::threadCpuSeconds();
            for (int f = 0; f < kFrames; ++f) lessons[i]->world.step();
            seconds[i] += bench::threadCpuSeconds() - start;
        }
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    for (std::size_t i = 0; i < lessons.size(); ++i)
        state.counters["ns_" + std::to_string(counts[i])] = seconds[i] / frames * 1e9;
    state.counters["x260_vs_26"] = seconds[1] / seconds[0];
    state.counters["x2600_vs_260"] = seconds[2] / seconds[1];
}
BENCHMARK(BM_SingAlongRestingItems)->Unit(benchmark::kMicrosecond);

// Whole sing-alongs of 26 letters (1 s songs), cue frames included; restarted when one ends.
void BM_SingAlongRunningFrame(benchmark::State& state) {
    Lesson lesson(1.0);
    EnglishAlphaModels& controller = lesson.controller();
    lesson.tap("Play");
    // A first pass gives every key its storage; later passes reuse it.
    while (controller.runUpdateSongFlag()) lesson.world.step();
    lesson.tap("Play");
    const std::uint64_t before = bench::allocationCount();
    std::uint64_t restarts = 0;
    for (auto _ : state) {
        lesson.world.step();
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
    lesson.world.trace().setSink([&bytes](std::string_view line) { bytes += line.size(); });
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
    for (auto _ : state) controller.Update();
    reportAllocations(state, before);
}
BENCHMARK(BM_CloseUpPollGroups);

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

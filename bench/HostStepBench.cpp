// One host step of a scene with 30 animated objects (a looping state and transitions there and back)
// and 30 playing audio sources (silent clips, half of them looping): nanoseconds per step and heap
// allocations per steady step, with the trace off and on.

#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "content/SceneLoader.h"
#include "host/World.h"
#include "registry/StandardRegistry.h"

namespace {

// Writes the scene as JSON text by joining raw string pieces around the loop's values. Items with
// an even number take the looping 0.7 s clip, the odd ones the 10,000,000 s clip without looping,
// so 15 of the 30 sources keep wrapping round while the other 15 play on.
std::string busyScene() {
    std::string items;
    for (int i = 0; i < 30; ++i) {
        if (i) items += ",";
        const bool loop = i % 2 == 0;
        items += R"({"name": "Item)" + std::to_string(i) +
                 R"(", "components": [{"type": "Animator", "controller": "item"}],
          "children": [{"name": "Song", "components": [{"type": "AudioSource", "clip": ")" +
                 (loop ? "loop" : "long") + R"(", "loop": )" + (loop ? "true" : "false") + R"(, "enabled": true}]}]})";
    }
    return R"({"scene": "Busy",
      "controllers": {"item": {
        "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Wave", "length": 0.5}],
        "transitions": [{"from": "Idle", "to": "Wave", "exitTime": 1, "duration": 0.2},
                        {"from": "Wave", "to": "Idle", "exitTime": 1, "duration": 0.1}]}},
      "clips": {"loop": {"length": 0.7}, "long": {"length": 10000000}},
      "objects": [{"name": "Root", "children": [{"name": "Items", "children": [)" +
           items + "]}]}]}";
}

// Gives the same scene whatever name is asked for, parsing the text anew on each load; the text
// itself is built once, with the provider.
class BusyScenes : public ll::SceneProvider {
public:
    ll::SceneLoad loadNow(std::string_view) override {
        return ll::parseScene(text_, "bench.json", LL_CONTENT, registry_);
    }

private:
    ll::ComponentRegistry registry_ = ll::makeStandardRegistry();
    std::string text_ = busyScene();
};

// Warms a fresh world up, then counts what the timed steps allocate and trace.
void runSteps(benchmark::State& state, bool traceOn) {
    BusyScenes scenes;
    ll::World world(scenes);
    std::string sink;
    std::uint64_t lines = 0;
    if (traceOn)
        world.trace().setSink([&](std::string_view line) {
            // Clearing keeps the string's storage, so once the buffer has grown past 1 MiB the
            // sink adds no allocations of its own to the figure.
            if (sink.size() > (1u << 20)) sink.clear();
            sink.append(line);
            sink.push_back('\n');
            ++lines;
        });
    world.loadSceneNow("Busy");
    for (int i = 0; i < 600; ++i) world.step();  // every animator has been round its states
    if (world.sceneName() != "Busy") state.SkipWithError("the scene did not load");

    // Taken after the warm-up, so the lines of loading and of the first 600 steps stay out of the
    // average.
    const std::uint64_t linesBefore = lines;
    const std::uint64_t before = ll::bench::allocationCount();
    for (auto _ : state) world.step();
    // Read before the counters below are set, since adding them to the map allocates too.
    const std::uint64_t allocations = ll::bench::allocationCount() - before;

    const auto steps = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
    state.counters["lines_per_step"] = static_cast<double>(lines - linesBefore) / steps;
    benchmark::DoNotOptimize(sink.data());
}

void BM_HostStep(benchmark::State& state) { runSteps(state, false); }
void BM_HostStepTraced(benchmark::State& state) { runSteps(state, true); }

BENCHMARK(BM_HostStep);
BENCHMARK(BM_HostStepTraced);

}  // namespace

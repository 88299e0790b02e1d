// The web app's frame natively (WebApp::frame: the core's step, the draw list, its command
// stream for the page and the sound state), on the bundled "ABC Level" in a sing-along: time per
// frame and heap allocations per frame. The page adds its own JavaScript to this (see
// app/web/test/measure.mjs for the figures in a browser).

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "AllocationCounter.h"
#include "WebApp.h"
#include "content/AudioIndex.h"
#include "content/SceneLoader.h"

namespace ll {
namespace {

void BM_WebFrameSingAlong(benchmark::State& state) {
    const std::filesystem::path content = LL_CONTENT;
    WebApp app({[](int, const std::string&) {}, [](const std::string&) {}}, content);
    const ComponentRegistry registry = makeStandardRegistry();
    ContentScenes scenes(content, registry);
    nlohmann::json table = nlohmann::json::object();
    for (const std::string& name : scenes.sceneNames()) {
        const std::string file = std::filesystem::relative(scenes.fileOf(name), content).generic_string();
        table[name] = file;
        app.addSceneText(file, readTextFile(content / file).value_or(""));
    }
    app.configure(table.dump(), readTextFile(content / kAudioIndexFile).value_or("{}"));
    app.start("ABC Level");
    app.frame(0.0);
    const std::string play = app.describe("PlayButtonScript");  // "path\tx\ty\ttappable"
    const auto x = play.find('\t'), y = play.find('\t', x + 1);
    app.tap(std::stof(play.substr(x + 1)), std::stof(play.substr(y + 1)));
    for (int i = 0; i < 120; ++i) app.frame(1.0 / 60.0);  // into the first song
    if (app.voices().size() < 2) state.SkipWithError("the sing-along did not start");

    std::uint64_t frames = 0;
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        app.frame(1.0 / 60.0);
        ++frames;
    }
    state.counters["allocs/frame"] =
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames ? frames : 1);
    state.counters["draw words"] = static_cast<double>(app.drawing().size());
}
BENCHMARK(BM_WebFrameSingAlong)->Iterations(1200);

}  // namespace
}  // namespace ll

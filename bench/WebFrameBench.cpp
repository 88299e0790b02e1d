// The web app's frame natively (WebApp::frame: the core's step, the draw list, its command
// stream for the page and the sound state) at rest in the bundled menu, in a close-up of the
// alphabet, in its sing-along and in a round of its game: time per frame and heap allocations per frame. The page adds
// its own JavaScript to this (see app/web/test/measure.mjs for the figures in a browser).
// Then the frame of a stage of 26, 260 and 2,600 pictured items beside the core's step alone, turn
// about in one run (CPU time): all at rest, and with one item moving (the frame then draws and
// encodes again only that item, so its cost should barely grow with the items at rest).

#include <benchmark/benchmark.h>

#include <map>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "CpuClock.h"
#include "WebApp.h"
#include "content/AudioIndex.h"
#include "content/SceneLoader.h"
#include "json/JsonText.h"
#include "registry/StandardRegistry.h"

namespace ll {
namespace {

// The bundled content, every scene's text handed over as the page does.
void configure(WebApp& app, const std::filesystem::path& content) {
    const ComponentRegistry registry = makeStandardRegistry();
    ContentScenes scenes(content, registry);
    std::map<std::string, std::string> files;
    for (const std::string& name : scenes.sceneNames()) {
        const std::string file = std::filesystem::relative(scenes.fileOf(name), content).generic_string();
        files[name] = file;
        app.addSceneText(file, readTextFile(content / file).value_or(""));
    }
    std::string table = "{";
    for (const auto& [name, file] : files) {
        if (table.size() > 1) table += ',';
        appendJsonText(table, name);
        table += ':';
        appendJsonText(table, file);
    }
    app.configure(table + "}", readTextFile(content / kAudioIndexFile).value_or("{}"));
}

// A tap on the first object with a component of the type that takes one; false when none does.
bool tapFirst(WebApp& app, std::string_view type) {
    const std::string lines = app.describe(type);  // "path\tx\ty\ttappable" a line
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = lines.find('\n', at);
        const std::string line = lines.substr(at, end - at);
        at = end + 1;
        const auto x = line.find('\t'), y = line.find('\t', x + 1), t = line.find('\t', y + 1);
        if (line.substr(t + 1) != "1") continue;
        app.tap(0, std::stof(line.substr(x + 1)), std::stof(line.substr(y + 1)));
        app.frame(1.0 / 60.0);
        app.release(0);
        return true;
    }
    return false;
}

enum class Moment { Menu, CloseUp, SingAlong, GameRound };

void BM_WebFrame(benchmark::State& state, Moment moment) {
    const std::filesystem::path content = LL_CONTENT;
    WebApp app({[](int, const std::string&) {}, [](const std::string&) {}}, content);
    configure(app, content);
    app.start(moment == Moment::Menu ? "Main Menu" : "ABC Level");
    app.frame(0.0);
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) app.frame(1.0 / 60.0);
    };
    if (moment == Moment::CloseUp && !tapFirst(app, "AlphabetButton")) state.SkipWithError("no letter takes a tap");
    if (moment == Moment::SingAlong && !tapFirst(app, "PlayButtonScript")) state.SkipWithError("Play takes no tap");
    if (moment == Moment::GameRound && !tapFirst(app, "FindItButton")) state.SkipWithError("the game takes no tap");
    run(moment == Moment::CloseUp ? 180 : 120);  // past the zoom and the letter's voice; into the first song
    if (moment == Moment::SingAlong && app.playingVoices().size() < 2)
        state.SkipWithError("the sing-along did not start");

    std::uint64_t frames = 0;
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        app.frame(1.0 / 60.0);
        ++frames;
    }
    state.counters["allocs/frame"] =
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames ? frames : 1);
    state.counters["draw words"] = static_cast<double>(app.drawing().size());
    state.counters["items"] = static_cast<double>(app.drawList().items.size());
    state.counters["playing"] = static_cast<double>(app.playingVoices().size());
}
BENCHMARK_CAPTURE(BM_WebFrame, Menu, Moment::Menu)->Iterations(1200);
BENCHMARK_CAPTURE(BM_WebFrame, CloseUp, Moment::CloseUp)->Iterations(1200);
BENCHMARK_CAPTURE(BM_WebFrame, SingAlong, Moment::SingAlong)->Iterations(1200);
BENCHMARK_CAPTURE(BM_WebFrame, GameRound, Moment::GameRound)->Iterations(1200);

// A stage of `count` items, each a circle with a label under an animator whose one-shot state is
// over; "Drift" is a loop so slow that it never comes to rest here, and moves its item a little
// every step.
std::string itemsScene(int count) {
    std::string objects;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        if (i > 0) objects += ",";
        objects += R"({"name": "Item)" + n + R"(", "transform": {"x": )" + std::to_string(40 + (i * 37) % 1840) +
                   R"(, "y": )" + std::to_string(40 + (i * 53) % 1000) +
                   R"(}, "components": [{"type": "Animator", "controller": "item"},
                       {"type": "Shape", "shape": "circle", "size": 40, "fill": "#e05a47"}],
                    "children": [{"name": "Label", "components": [{"type": "Text", "text": "item )" +
                   n + R"(", "fontSize": 14}]}]})";
    }
    return R"({"scene": "Items", "controllers": {"item": {"default": "Rest", "states": [
               {"name": "Rest", "length": 0.1},
               {"name": "Drift", "length": 1.0e4, "loop": true,
                "clip": {"keys": [{"at": 0, "x": 0}, {"at": 0.5, "x": 400}, {"at": 1, "x": 0}]}}]}},
              "objects": [)" +
           objects + "]}";
}

struct ItemsStage {
    explicit ItemsStage(int count)
        : app({[](int, const std::string&) {}, [](const std::string&) {}}, LL_CONTENT),
          registry(makeStandardRegistry()),
          scene(itemsScene(count)) {
        app.configure(R"({"Items": "scenes/items.json"})",
                      readTextFile(std::filesystem::path(LL_CONTENT) / kAudioIndexFile).value_or("{}"));
        app.addSceneText("scenes/items.json", scene);
        app.start("Items");
        app.frame(0.0);
        for (int i = 0; i < 30; ++i) app.frame(1.0 / 60.0);  // every one-shot state over
    }
    // One item drifts from now on.
    void moveOne() { const_cast<World&>(app.world()).findObject("Item0")->get<Animator>()->Play("Drift"); }
    WebApp app;
    ComponentRegistry registry;
    std::string scene;
};

// The same scene in a world of its own, without a platform: the core's step alone.
struct ItemsWorld : SceneProvider {
    explicit ItemsWorld(int count) : registry(makeStandardRegistry()), scene(itemsScene(count)), world(*this) {
        world.loadSceneNow("Items");
        for (int i = 0; i < 30; ++i) world.step();
    }
    SceneLoad loadNow(std::string_view) override { return parseScene(scene, "items.json", LL_CONTENT, registry); }
    void moveOne() { world.findObject("Item0")->get<Animator>()->Play("Drift"); }
    ComponentRegistry registry;
    std::string scene;
    World world;
};

void BM_WebFrameItems(benchmark::State& state) {
    const int counts[] = {26, 260, 2600};
    std::vector<std::unique_ptr<ItemsStage>> resting, moving;
    std::vector<std::unique_ptr<ItemsWorld>> cores, movingCores;
    for (int count : counts) {
        resting.push_back(std::make_unique<ItemsStage>(count));
        moving.push_back(std::make_unique<ItemsStage>(count));
        moving.back()->moveOne();
        cores.push_back(std::make_unique<ItemsWorld>(count));
        movingCores.push_back(std::make_unique<ItemsWorld>(count));
        movingCores.back()->moveOne();
    }
    constexpr int kFrames = 100;
    double rest[3] = {}, move[3] = {}, core[3] = {}, coreMove[3] = {};
    bool changed = false, stayed = true;
    auto timed = [](double& into, auto&& run) {
        const double start = bench::threadCpuSeconds();
        for (int f = 0; f < kFrames; ++f) run();
        into += bench::threadCpuSeconds() - start;
    };
    for (auto _ : state)
        for (std::size_t i = 0; i < std::size(counts); ++i) {
            timed(rest[i], [&] {
                resting[i]->app.frame(1.0 / 60.0);
                stayed = stayed && !resting[i]->app.drawingChanged();
            });
            timed(move[i], [&] {
                moving[i]->app.frame(1.0 / 60.0);
                changed = changed || moving[i]->app.drawingChanged();
            });
            timed(core[i], [&] { cores[i]->world.step(); });
            timed(coreMove[i], [&] { movingCores[i]->world.step(); });
        }
    if (!changed || !stayed) state.SkipWithError("the stages did not move and rest as meant");
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    for (std::size_t i = 0; i < std::size(counts); ++i) {
        const std::string n = std::to_string(counts[i]);
        state.counters["rest_ns_" + n] = rest[i] / frames * 1e9;
        state.counters["move_ns_" + n] = move[i] / frames * 1e9;
        state.counters["step_ns_" + n] = core[i] / frames * 1e9;
        state.counters["step_move_ns_" + n] = coreMove[i] / frames * 1e9;
    }
    state.counters["rest_x2600_vs_26"] = rest[2] / rest[0];
    state.counters["move_x2600_vs_26"] = move[2] / move[0];
    state.counters["step_x2600_vs_26"] = core[2] / core[0];
}
BENCHMARK(BM_WebFrameItems)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ll

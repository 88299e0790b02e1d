// The web app's frame natively (WebApp::frame: the core's step, the draw list, its command
// stream for the page and the sound state) at rest in the bundled menu, in a close-up of the
// alphabet and in its sing-along: time per frame and heap allocations per frame. The page adds
// its own JavaScript to this (see app/web/test/measure.mjs for the figures in a browser).

#include <benchmark/benchmark.h>

#include <map>

#include "AllocationCounter.h"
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

enum class Moment { Menu, CloseUp, SingAlong };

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
    run(moment == Moment::CloseUp ? 180 : 120);  // past the zoom and the letter's voice; into the first song
    if (moment == Moment::SingAlong && app.playingVoices().size() < 2) state.SkipWithError("the sing-along did not start");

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

}  // namespace
}  // namespace ll

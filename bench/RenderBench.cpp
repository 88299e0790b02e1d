// The pictures of a frame: building the draw list of a 30-object scene, and drawing a 1280 x 720
// frame of it with Cairo.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "AllocationCounter.h"
#include "CairoRenderer.h"
#include "content/SceneLoader.h"
#include "host/World.h"
#include "registry/StandardRegistry.h"
#include "render/DrawList.h"

namespace ll {
namespace {

// Builds one generated JSON scene, steps it to a fixed moment in a world of its own and times two
// stages of its picture apart: turning the world into a draw list, and painting that list with
// Cairo. Neither benchmark steps the world once its BenchWorld is built, so all iterations work on
// the same frame. Each fills its list, and the Cairo one also renders, once before the timed loop,
// which keeps first-use costs out of the figures.
class OneScene : public SceneProvider {
public:
    OneScene(const ComponentRegistry& registry, std::string text) : registry_(registry), text_(std::move(text)) {}
    // The name asked for is ignored: any load parses the stored text afresh.
    SceneLoad loadNow(std::string_view) override { return parseScene(text_, "bench.json", LL_CONTENT, registry_); }

private:
    // Held by reference, so the registry must outlive this provider.
    const ComponentRegistry& registry_;
    std::string text_;
};

// A lesson-like scene of 30 objects: a backdrop, 8 items (card, letter and a looping wobble each,
// one zooming to the middle), a row of 8 buttons, and a veil.
std::string thirtyObjects() {
    // The count of 30 is 8 items with 8 letters, 8 buttons, the backdrop with its hill and sun,
    // the two group objects and the veil.
    std::string items, buttons;
    // Indexed by i and by 7 - i, so it needs an entry for each of the 8 columns.
    const char* colours[] = {"#ffb5a7", "#9bd3f0", "#c3b1e1", "#8ed1b2", "#ffd166", "#ff8fa3", "#a0c4ff", "#b8e6a7"};
    for (int i = 0; i < 8; ++i) {
        // Columns run from x = 120 to 1170, 150 apart, which leaves 20 between cards 130 wide.
        const std::string x = std::to_string(120 + i * 150);
        if (i) items += ",";
        items += R"({"name": "Item)" + std::to_string(i) + R"(", "transform": {"x": )" + x +
                 R"(, "y": 300}, "components": [{"type": "Animator", "controller": "item"},
            {"type": "Shape", "shape": "roundedRectangle", "size": [130, 150], "fill": ")" +
                 colours[i] +
                 R"(", "outline": "#ffffff", "outlineWidth": 6}],
            "children": [{"name": "Letter", "components": [{"type": "Text", "text": ")" +
                 std::string(1, static_cast<char>('A' + i)) + R"(", "fontSize": 90, "fill": "#ffffff"}]}]})";
        if (i) buttons += ",";
        // Buttons take the colours in reverse, so Button0 has the last one and differs from the
        // card above it.
        buttons += R"({"name": "Button)" + std::to_string(i) + R"(", "transform": {"x": )" + x +
                   R"(, "y": 560}, "components": [{"type": "Button"}, {"type": "Image"},
            {"type": "Shape", "shape": "star", "size": 90, "radius": 6, "fill": ")" +
                   colours[7 - i] + R"("}]})";
    }
    // The zoom's first key sets layer 10, over the veil's 5.
    return R"({"scene": "Bench", "controllers": {"item": {"states": [
        {"name": "New State", "length": 2, "loop": true, "clip": {"keys": [{"at": 0, "rotation": -3, "ease": "easeInOut"},
          {"at": 0.5, "rotation": 3, "ease": "easeInOut"}, {"at": 1, "rotation": -3}]}},
        {"name": "ZoomInMiddle", "length": 1, "clip": {"keys": [{"at": 0, "layer": 10, "ease": "spring"},
          {"at": 1, "toCentre": 1, "scale": 1.8}]}}]}},
      "objects": [
        {"name": "Backdrop", "transform": {"x": 640, "y": 360}, "components": [{"type": "Shape", "shape": "rectangle", "size": [1280, 720], "fill": "#cdeefd"}],
         "children": [{"name": "Hill", "transform": {"y": 460}, "components": [{"type": "Shape", "shape": "ellipse", "size": [1300, 520], "fill": "#b8e6a7"}]},
                      {"name": "Sun", "transform": {"x": 510, "y": -250}, "components": [{"type": "Shape", "shape": "circle", "size": 130, "fill": "#ffe08a"}]}]},
        {"name": "Items", "children": [)" +
           items + R"(]},
        {"name": "Buttons", "children": [)" +
           buttons + R"(]},
        {"name": "Veil", "transform": {"x": 640, "y": 360, "opacity": 0.4}, "components": [{"type": "Shape", "shape": "rectangle", "size": [1280, 720], "fill": "#3a344a", "layer": 5}]}
      ]})";
}

struct BenchWorld {
    BenchWorld() : registry(makeStandardRegistry()), scenes(registry, thirtyObjects()), world(scenes) {
        // Set before the load, so that an error the world reports ends the run instead of a broken
        // scene being timed.
        world.onError = [](const std::string& e) { throw std::runtime_error(e); };
        world.loadSceneNow("Bench");
        world.step();
        for (int i = 0; i < 30; ++i) world.step();
        // The path follows the names in thirtyObjects; if they change, the lookup finds nothing
        // and the scene is measured without its zoom.
        if (Object* item = world.findObject("Items/Item3"))
            if (auto* animator = item->get<Animator>()) animator->Play("ZoomInMiddle");
        world.step();
    }
    // Members are built in this order and destroyed in reverse: scenes refers to registry, and
    // world is given scenes.
    ComponentRegistry registry;
    OneScene scenes;
    World world;
};

void BM_BuildDrawList(benchmark::State& state) {
    BenchWorld b;
    DrawList list;
    buildDrawList(b.world, list);  // the list's storage grows once
    // Read after the warm-up build, so the list's first growth is not counted.
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        buildDrawList(b.world, list);
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["items"] = static_cast<double>(list.items.size());
    state.counters["allocs/frame"] =
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BuildDrawList);

void BM_CairoFrame1280x720(benchmark::State& state) {
    BenchWorld b;
    DrawList list;
    buildDrawList(b.world, list);
    CairoRenderer renderer(LL_CONTENT);
    renderer.render(list, 1280, 720);  // the font is loaded once
    for (auto _ : state) {
        // The image is made and released inside the loop, so its storage is part of the time per
        // frame.
        RenderedImage image = renderer.render(list, 1280, 720);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_CairoFrame1280x720)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ll

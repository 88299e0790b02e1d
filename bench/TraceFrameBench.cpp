// Frames of Trace it in the bundled alphabet, the trace off: a finger down on the board and moved
// along the stroke due a few units a frame, lifted at each stroke's end, the item traced again and
// again (once before the timing). Time per frame, and heap allocations in the frames whose only
// input is the finger's move.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "AllocationCounter.h"
#include "content/SceneLoader.h"
#include "game/TraceIt.h"
#include "host/World.h"
#include "registry/StandardRegistry.h"
#include "render/HitTest.h"

namespace ll {
namespace {

const std::string kCanvas = "Lesson/Level/Canvas";

void BM_TraceDragFrame(benchmark::State& state) {
    ComponentRegistry registry = makeStandardRegistry();
    ContentScenes scenes{LL_CONTENT, registry};
    World world(scenes);
    installHitTest(world);
    world.onError = [](const std::string& e) { throw std::runtime_error(e); };
    world.loadSceneNow("ABC Level");
    world.step();
    world.queueInput({InputEvent::Kind::Tap, kCanvas + "/Models/B", 0, 0, "bench"});
    world.step();
    const TraceIt* t = nullptr;
    for (const auto& root : world.sceneRoots())
        if (!t) t = root->findInSubtree<TraceIt>();
    for (int i = 0; t && i < 60 * 30 && !t->pencilShown(); ++i) world.step();
    if (!t || !t->pencilShown()) {
        state.SkipWithError("no pencil after the close-up of B");
        return;
    }
    const std::string pencil = kCanvas + "/Pencil";
    std::uint64_t traced = 0;
    float along = -1.0f;  // where the finger is on the stroke due; below 0 when it is up
    // Queues the frame's input; true when it only moves the finger.
    auto input = [&] {
        if (!t->open() || t->phase() == TraceIt::Phase::Done) {
            if (t->pencilShown()) {
                traced += t->phase() == TraceIt::Phase::Done;
                world.queueInput({InputEvent::Kind::Tap, pencil, 0, 0, "bench"});
            }
            along = -1.0f;
        } else if (t->phase() == TraceIt::Phase::Tracing) {
            const auto& stroke = t->currentGlyph()->strokes()[t->stroke()];
            if (along < 0.0f) {
                along = 0.0f;
                world.queueInput({InputEvent::Kind::TapAt,
                                  {},
                                  stroke.front().x,
                                  stroke.front().y,
                                  "press",
                                  std::numeric_limits<double>::infinity()});
            } else if (along >= polylineLength(stroke) || t->painted() + 1.0f < along - t->tolerance()) {
                world.queueInput({InputEvent::Kind::Release, {}, 0, 0, "release"});
                along = -1.0f;
            } else {
                along += 6.0f;
                const TracePoint p = pointAlong(stroke, along);
                world.queueInput({InputEvent::Kind::Move, {}, p.x, p.y, "move"});
                return true;
            }
        }
        return false;
    };
    // The item traced once first, untimed: the storage that frames keep from frame to frame (the
    // hit test's list, the input queue) has its room from then on.
    for (int i = 0; i < 60 * 60 && traced == 0; ++i) {
        input();
        world.step();
    }
    std::uint64_t frames = 0, moveFrames = 0, moveAllocations = 0;
    traced = 0;
    for (auto _ : state) {
        const bool onlyMoved = input();
        const std::uint64_t before = bench::allocationCount();
        world.step();
        ++frames;
        if (onlyMoved) {
            moveAllocations += bench::allocationCount() - before;
            ++moveFrames;
        }
    }
    state.counters["allocs_per_move_frame"] = benchmark::Counter(
        static_cast<double>(moveAllocations) / static_cast<double>(std::max<std::uint64_t>(moveFrames, 1)));
    state.counters["move_frames"] = benchmark::Counter(static_cast<double>(moveFrames));
    state.counters["traced"] = benchmark::Counter(static_cast<double>(traced));
}
BENCHMARK(BM_TraceDragFrame)->Unit(benchmark::kNanosecond)->MinTime(1.0);

}  // namespace
}  // namespace ll

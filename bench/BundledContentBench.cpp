// Figures of the bundled content: a whole alphabet sing-along with the trace on against real time,
// loading the largest scene file, and the peak memory of every lesson's whole sing-along.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "AllocationCounter.h"
#include "content/AudioIndex.h"
#include "content/LessonTable.h"
#include "content/SceneLoader.h"
#include "game/FindIt.h"
#include "game/FindItButton.h"
#include "host/World.h"
#include "json/StrictJson.h"
#include "lesson/LessonView.h"
#include "registry/StandardRegistry.h"
#include "scene/Roles.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

template <class T>
T* findInScene(const World& world) {
    for (const auto& root : world.sceneRoots())
        if (T* t = root->findInSubtree<T>()) return t;
    return nullptr;
}

// The lesson controller's sing-along flag, whichever lesson runs.
bool singing(const World& world) {
    for (const auto& root : world.sceneRoots())
        if (const LessonView* lesson = LessonView::findBelow(*root)) return lesson->runState().singAlong;
    return false;
}

// The bundled lessons, in the menu's order.
std::vector<std::string> lessonScenes() {
    Diagnostics faults;
    const std::optional<LessonTable> table = readLessonTable(LL_CONTENT, faults);
    if (!table) throw std::runtime_error("the bundled content has no lessons table");
    std::vector<std::string> scenes;
    for (const LessonEntry& lesson : table->lessons) scenes.push_back(lesson.scene);
    return scenes;
}

struct Bundled {
    ComponentRegistry registry = makeStandardRegistry();
    ContentScenes scenes{LL_CONTENT, registry};
    std::unique_ptr<World> world;

    void fresh() {
        world.reset();
        world = std::make_unique<World>(scenes);
        world->onError = [](const std::string& e) { throw std::runtime_error(e); };
    }
    // Loads a lesson, presses Play and runs to the end of the sing-along; the simulated seconds.
    double singAlong(const std::string& lesson) {
        world->loadSceneNow(lesson);
        world->step();
        const double start = world->time();
        const PlayButtonScript* play = findInScene<PlayButtonScript>(*world);
        if (!play) throw std::runtime_error(lesson + " has no Play button");
        world->queueInput({InputEvent::Kind::Tap, play->object().path(), 0, 0, "bench"});
        world->step();
        while (singing(*world)) world->step();
        return world->time() - start;
    }
};

// "x_realtime": simulated seconds per second of wall time, the trace on (lines counted, not kept).
void BM_AlphabetSingAlongTraced(benchmark::State& state) {
    Bundled b;
    double simulated = 0.0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.fresh();
        b.world->trace().setSink([&bytes](std::string_view line) { bytes += line.size() + 1; });
        state.ResumeTiming();
        simulated += b.singAlong("ABC Level");
    }
    state.counters["x_realtime"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["sim_s"] = benchmark::Counter(simulated / static_cast<double>(state.iterations()));
    state.counters["trace_kB"] =
        benchmark::Counter(static_cast<double>(bytes) / 1000.0 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AlphabetSingAlongTraced)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames of the game in the bundled alphabet, the trace off: rounds played on end, each question
// answered right a second after it is asked (so prompts, cheers, names and fanfares all play).
// Time and heap allocations per frame, the frames with a tap included.
void BM_GameRoundFrame(benchmark::State& state) {
    Bundled b;
    b.fresh();
    b.world->loadSceneNow("ABC Level");
    b.world->step();
    const FindIt* game = findInScene<FindIt>(*b.world);
    const FindItButton* start = findInScene<FindItButton>(*b.world);
    if (!game || !start) {
        state.SkipWithError("the alphabet has no game");
        return;
    }
    const std::string startPath = start->object().path();
    double askedAt = -1.0;
    std::uint64_t frames = 0, allocations = 0, rounds = 0, answers = 0, quietAllocations = 0, quietFrames = 0;
    for (auto _ : state) {
        bool tapped = true;
        if (!game->inRound()) {
            b.world->queueInput({InputEvent::Kind::Tap, startPath, 0, 0, "bench"});
            ++rounds;
        } else if (game->phase() == FindIt::Phase::Waiting) {
            if (askedAt < 0.0) askedAt = b.world->time();
            if (b.world->time() - askedAt >= 1.0) {
                b.world->queueInput({InputEvent::Kind::Tap, game->askedItem()->path(), 0, 0, "bench"});
                askedAt = -1.0;
                ++answers;
            } else {
                tapped = false;
            }
        } else {
            tapped = false;
        }
        const std::uint64_t before = bench::allocationCount();
        b.world->step();
        allocations += bench::allocationCount() - before;
        ++frames;
        if (!tapped) {
            quietAllocations += bench::allocationCount() - before;
            ++quietFrames;
        }
    }
    state.counters["allocs_untapped"] =
        benchmark::Counter(static_cast<double>(quietAllocations) / static_cast<double>(quietFrames));
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frames));
    state.counters["rounds"] = benchmark::Counter(static_cast<double>(rounds));
    state.counters["answers"] = benchmark::Counter(static_cast<double>(answers));
}
BENCHMARK(BM_GameRoundFrame)->Unit(benchmark::kNanosecond)->MinTime(1.0);

fs::path largestScene() {
    fs::path largest;
    std::uintmax_t size = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(LL_CONTENT) / "scenes"))
        if (entry.path().extension() == ".json" && entry.file_size() > size) {
            size = entry.file_size();
            largest = entry.path();
        }
    return largest;
}

// The bundled scene files, in name order.
std::vector<fs::path> bundledScenes() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(LL_CONTENT) / "scenes"))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Reading, parsing and building a bundled scene file. Warm: the sounds' lengths are known from an
// earlier load (as on every later load); first: the lengths come from the audio index, read and
// parsed for this load alone (as the app's first load of any scene).
void loadScene(benchmark::State& state, const fs::path& file, bool warm) {
    const ComponentRegistry registry = makeStandardRegistry();
    ContentScenes none(LL_CONTENT, registry);
    World world(none);
    AudioFileCache cache;
    for (auto _ : state) {
        if (!warm || cache.size() == 0) {
            std::vector<std::string> faults;
            const std::optional<std::string> index = readTextFile(fs::path(LL_CONTENT) / kAudioIndexFile);
            cache = index ? audioCacheFromIndexText(*index, std::string(kAudioIndexFile), faults) : AudioFileCache{};
        }
        const std::optional<std::string> text = readTextFile(file);
        SceneLoad load = parseScene(*text, file.filename().string(), LL_CONTENT, registry, &cache);
        if (!load.blueprint) {
            state.SkipWithError(load.errors.empty() ? "no scene" : load.errors.front().c_str());
            return;
        }
        Diagnostics faults(file.string());
        auto roots = world.build(*load.blueprint, faults);
        benchmark::DoNotOptimize(roots.data());
    }
    state.SetLabel(file.filename().string() + ", " + std::to_string(fs::file_size(file) / 1000) + " kB");
}
void BM_LoadLargestScene(benchmark::State& state) { loadScene(state, largestScene(), true); }
void BM_LoadLargestSceneFirst(benchmark::State& state) { loadScene(state, largestScene(), false); }
BENCHMARK(BM_LoadLargestScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLargestSceneFirst)->Unit(benchmark::kMillisecond);

// Each bundled scene (by its place in name order), loaded warm; and its JSON text alone read into a
// document, the part of a load that the JSON reader does.
void eachBundledScene(benchmark::internal::Benchmark* b) {
    for (std::size_t i = 0; i < bundledScenes().size(); ++i) b->Arg(static_cast<int>(i));
}
void BM_LoadBundledScene(benchmark::State& state) {
    loadScene(state, bundledScenes()[static_cast<std::size_t>(state.range(0))], true);
}
BENCHMARK(BM_LoadBundledScene)->Apply(eachBundledScene)->Unit(benchmark::kMillisecond);
void BM_ReadSceneJson(benchmark::State& state) {
    const fs::path file = bundledScenes()[static_cast<std::size_t>(state.range(0))];
    const std::optional<std::string> text = readTextFile(file);
    for (auto _ : state) {
        JsonDocument doc;
        if (parseStrictJson(*text, doc)) {
            state.SkipWithError("not sound JSON");
            return;
        }
        benchmark::DoNotOptimize(doc.root().size());
    }
    state.SetLabel(file.filename().string() + ", " + std::to_string(text->size() / 1000) + " kB");
}
BENCHMARK(BM_ReadSceneJson)->Apply(eachBundledScene)->Unit(benchmark::kMicrosecond);

// Every lesson's whole sing-along in one world, from the menu and back to it: the most heap held at
// once beyond what the program held before, and the process's peak resident size.
void BM_PeakMemoryAllSingAlongs(benchmark::State& state) {
    const std::vector<std::string> lessons = lessonScenes();
    for (auto _ : state) {
        bench::startHeapWatch();
        Bundled b;
        b.fresh();
        b.world->loadSceneNow("Main Menu");
        b.world->step();
        double simulated = 0.0;
        for (const std::string& lesson : lessons) {
            simulated += b.singAlong(lesson);
            b.world->loadSceneNow("Main Menu");
            b.world->step();
        }
        b.world.reset();
        state.counters["peak_heap_MiB"] = benchmark::Counter(static_cast<double>(bench::stopHeapWatch()) / 1048576.0);
        state.counters["sim_s"] = benchmark::Counter(simulated);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["max_rss_MiB"] = benchmark::Counter(static_cast<double>(usage.ru_maxrss) / 1024.0);
}
BENCHMARK(BM_PeakMemoryAllSingAlongs)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace ll

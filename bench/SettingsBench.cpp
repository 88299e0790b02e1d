// The settings record written and read back with many items: saving and loading grow with the
// record's length, not with its square. Half the items are in one lesson, half spread over lessons
// of ten items each, so that both the lessons' and the items' tables are large.

#include <benchmark/benchmark.h>

#include <string>

#include "settings/Settings.h"

namespace {

ll::Settings manyItems(int items) {
    ll::Settings s;
    s.musicVolume = 0.35;
    for (int i = 0; i < items / 2; ++i) s.played()["Big lesson"].boxes["Item " + std::to_string(i)] = i % 4;
    for (int i = 0; i < items - items / 2; ++i)
        s.played()["Lesson " + std::to_string(i / 10)].boxes["Item " + std::to_string(i % 10)] = i % 4;
    return s;
}

void BM_WriteSettings(benchmark::State& state) {
    const ll::Settings s = manyItems(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = ll::writeSettings(s);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["record_bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteSettings)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_ReadSettings(benchmark::State& state) {
    const std::string text = ll::writeSettings(manyItems(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        const ll::Settings s = ll::parseSettings(text);
        benchmark::DoNotOptimize(s.played().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadSettings)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace

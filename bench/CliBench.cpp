// The simulator's own costs: parsing a long script, a whole simulated run of the engine's demo
// scene, and the bundled alphabet's full sing-along, each with the trace on (content loading
// included).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Cli.h"
#include "Script.h"

namespace {

void BM_ParseScript(benchmark::State& state) {
    std::string text = "# a long script\n";
    const int lines = static_cast<int>(state.range(0));
    for (int i = 0; i < lines; ++i)
        text += "at " + std::to_string(i / 10.0) + (i % 3 ? " tap Level/Canvas/Hello  # go\n" : " back\n");
    for (auto _ : state) {
        ll::Script s = ll::parseScript(text, "bench.txt");
        benchmark::DoNotOptimize(s.events.data());
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseScript)->Arg(10000);

// "sim_s" is simulated seconds per real second: how many times faster than real time.
void BM_SimulateDemo(benchmark::State& state) {
    const double seconds = 600.0;
    const std::vector<std::string> args = {"simulate", "--content", LL_FIXTURES "/demo",    "--start",
                                           "Demo",     "--until",   std::to_string(seconds)};
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        if (ll::runCli(args, out, err) != 0) state.SkipWithError(err.str().c_str());
        bytes = out.str().size();
    }
    state.counters["sim_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["trace_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SimulateDemo)->Unit(benchmark::kMillisecond);

// The bundled "ABC Level": Play, and all 26 letters sing (about 209 simulated seconds). With 0
// seconds only the scene loads (its clips' lengths read from the files): the cost to subtract.
void BM_SimulateAlphabetSingAlong(benchmark::State& state) {
    const std::string script = (std::filesystem::temp_directory_path() / "ll-bench-singalong.txt").string();
    std::ofstream(script) << "at 0.1 tap Lesson/Level/Canvas/Play\n";
    const double seconds = static_cast<double>(state.range(0));
    const std::vector<std::string> args = {"simulate", "--content", LL_CONTENT,
                                           "--start",  "ABC Level", "--script",
                                           script,     "--until",   std::to_string(seconds)};
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        if (ll::runCli(args, out, err) != 0) state.SkipWithError(err.str().c_str());
        bytes = out.str().size();
    }
    std::filesystem::remove(script);
    state.counters["sim_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["trace_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SimulateAlphabetSingAlong)->Arg(0)->Arg(215)->Unit(benchmark::kMillisecond);

}  // namespace

// The simulator's own costs: parsing a long script, and a whole simulated run of the demo scene
// with the trace on (content loading included).

#include <benchmark/benchmark.h>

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
    const std::vector<std::string> args = {"simulate", "--content", LL_CONTENT, "--start", "Demo",
                                           "--until", std::to_string(seconds)};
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

}  // namespace

// The benchmarks' main: runs them with the usual console output, then prints one table of the
// design's bars (the figure, the bar, whether it is met) made from their results.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The console reporter, keeping every run for the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    // Prints as usual, then keeps the runs that are real measurements: failed runs and aggregates
    // such as means are passed over. emplace does not overwrite, so when a name is repeated its
    // first run is the one kept.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) runs_.emplace(r.benchmark_name(), r);
    }

    // CPU seconds per iteration of a benchmark (its name as printed, without arguments), if it
    // ran: the verdicts are judged on CPU time, which other work on the machine does not inflate.
    std::optional<double> seconds(const std::string& name) const {
        const Run* r = find(name);
        if (!r) return std::nullopt;
        // The library gives the time per iteration in the benchmark's own unit, so it is divided
        // by that unit's count per second: 250 ms becomes 250 / 1e3 = 0.25 s.
        return r->GetAdjustedCPUTime() / multiplier(r->time_unit);
    }
    // Gives nothing both when the benchmark did not run and when it has no such counter; the table
    // shows "not run" for either.
    std::optional<double> counter(const std::string& name, const std::string& key) const {
        const Run* r = find(name);
        if (!r) return std::nullopt;
        auto it = r->counters.find(key);
        if (it == r->counters.end()) return std::nullopt;
        return it->second.value;  // rates and averages are final by the time runs are reported
    }

private:
    static double multiplier(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond: return 1e9;
            case benchmark::kMicrosecond: return 1e6;
            case benchmark::kMillisecond: return 1e3;
            default: return 1.0;
        }
    }
    // Matches the full name or the name followed by a slash, so "BM_LoadLargestScene" does not
    // pick up "BM_LoadLargestSceneFirst". If several arguments were run, the first in the map's
    // text order wins; a caller wanting a certain one must spell it out.
    const Run* find(const std::string& name) const {
        for (const auto& [full, run] : runs_)
            if (full == name || full.rfind(name + "/", 0) == 0) return &run;
        return nullptr;
    }
    std::map<std::string, Run> runs_;
};

// The format must take exactly one double; text beyond 63 characters is cut off.
std::string number(double v, const char* format) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// One line of the table, already turned into text so that the column widths can be measured before
// anything is printed.
struct Row {
    std::string name;
    std::string figure;
    std::string bar;
    std::string met;
};

// Gathers all rows first, then sizes the columns, then prints. A benchmark left out by a filter
// still gets its row, with "not run" as its value and "-" as its verdict.
void printTable(const TableReporter& r) {
    std::vector<Row> rows;
    // The bar is in seconds and the scale serves only the display: with a bar of 2e-6 and a scale
    // of 1e6, a run of 1.5e-6 s prints "1.500 us" and passes. A time equal to the bar fails.
    auto timed = [&](const std::string& name, const std::string& bench, double barSeconds, double scale,
                     const char* unit, const char* barText) {
        auto s = r.seconds(bench);
        rows.push_back({name, s ? number(*s * scale, "%.3f") + " " + unit : "not run", barText,
                        s ? (*s < barSeconds ? "yes" : "NO") : "-"});
    };
    timed("lesson frame, close-up (host step + poll groups)", "BM_CloseUpFrame", 2e-6, 1e6, "us", "< 2 us");
    timed("lesson frame, sing-along steady", "BM_SingAlongSteadyFrame", 2e-6, 1e6, "us", "< 2 us");
    timed("lesson frame, sing-along with its cues", "BM_SingAlongRunningFrame", 2e-6, 1e6, "us", "< 2 us");

    // Stays empty until one of the three has run, which keeps "not run" apart from a true zero.
    // The highest figure is taken, so one allocating benchmark is enough to fail the row.
    std::optional<double> allocs;
    for (const char* b : {"BM_CloseUpFrame", "BM_SingAlongSteadyFrame", "BM_SingAlongRunningFrame"})
        if (auto a = r.counter(b, "allocs/frame")) allocs = std::max(allocs.value_or(0.0), *a);
    // Comparing with exactly 0 is sound, as the figure is a count divided by the frames: it is
    // zero only if nothing was allocated, and a single allocation in a million frames fails.
    rows.push_back({"heap allocations per steady lesson frame (most of the three)",
                    allocs ? number(*allocs, "%.3g") : "not run", "0", allocs ? (*allocs == 0.0 ? "yes" : "NO") : "-"});

    timed("a frame of the game in the alphabet (rounds on end)", "BM_GameRoundFrame", 2e-6, 1e6, "us", "< 2 us");
    auto roundAllocs = r.counter("BM_GameRoundFrame", "allocs_untapped");
    rows.push_back({"  heap allocations per frame of a round without a tap",
                    roundAllocs ? number(*roundAllocs, "%.3g") : "not run", "0",
                    roundAllocs ? (*roundAllocs == 0.0 ? "yes" : "NO") : "-"});

    // Here more is better, so the verdict is turned round: the figure must reach the bar.
    auto speed = r.counter("BM_AlphabetSingAlongTraced", "x_realtime");
    rows.push_back({"\"ABC Level\" sing-along to its end, trace on",
                    speed ? number(*speed, "%.0f") + " x real time" : "not run", ">= 10000 x",
                    speed ? (*speed >= 10000.0 ? "yes" : "NO") : "-"});

    auto value = [&](const std::string& bench, const std::string& key) { return r.counter(bench, key); };
    // The bar itself still passes. The verdict uses the unrounded ratio, so 1.504 against 1.5
    // prints "1.50 x" and yet says NO.
    auto ratioRow = [&](const std::string& name, std::optional<double> ratio, double bar, const char* barText) {
        rows.push_back({name, ratio ? number(*ratio, "%.2f") + " x" : "not run", barText,
                        ratio ? (*ratio <= bar ? "yes" : "NO") : "-"});
    };
    // For figures shown only as a comparison for the rows around them: they get no verdict.
    auto figure = [&](const std::string& name, std::optional<double> v, const char* format, const char* unit) {
        rows.push_back({name, v ? number(*v, format) + " " + unit : "not run", "(no bar)", "-"});
    };
    // Ten times the resting items, at most 1.5 times the frame; measured turn about.
    for (const char* n : {"26", "260", "2600"})
        figure(std::string("  steady sing-along frame, ") + n + " resting items",
               value("BM_SingAlongRestingItems", std::string("ns_") + n), "%.1f", "ns");
    ratioRow("  frame with 260 items / with 26", value("BM_SingAlongRestingItems", "x260_vs_26"), 1.5, "<= 1.5 x");
    ratioRow("  frame with 2,600 items / with 260", value("BM_SingAlongRestingItems", "x2600_vs_260"), 1.5, "<= 1.5 x");

    // The web app's frame as the pictured items multiply, beside the core's step: at rest it costs
    // what the step costs whatever the count; one item moving rebuilds and encodes the whole list.
    for (const char* n : {"26", "260", "2600"}) {
        const std::string items = std::string(n) + " items";
        figure("web frame at rest, " + items, value("BM_WebFrameItems", std::string("rest_ns_") + n), "%.0f", "ns");
        figure("  the same, one item moving", value("BM_WebFrameItems", std::string("move_ns_") + n), "%.0f", "ns");
        figure("  the core's step alone", value("BM_WebFrameItems", std::string("step_ns_") + n), "%.0f", "ns");
    }
    // Only the frame at rest is held to a bar; the two growth figures after it are there to
    // compare it with.
    ratioRow("web frame at rest, 2,600 items / 26", value("BM_WebFrameItems", "rest_x2600_vs_26"), 1.5, "<= 1.5 x");
    figure("  the same, one item moving (grows with the list)", value("BM_WebFrameItems", "move_x2600_vs_26"), "%.1f",
           "x");
    figure("  the core's step alone", value("BM_WebFrameItems", "step_x2600_vs_26"), "%.1f", "x");

    // The same job in process and as a whole process, side by side (CPU time of each process).
    auto inProcess = r.seconds("BM_SimulateAlphabetSingAlong/215");
    // The argument is part of the name asked for, because the same benchmark also runs with 0
    // seconds, and "/0" would be found before "/215". The time comes in seconds and is turned into
    // milliseconds to stand beside the counters below, which are shown as they come.
    figure("\"ABC Level\" sing-along, simulate in process (trace in memory)",
           inProcess ? std::optional(*inProcess * 1e3) : std::nullopt, "%.2f", "ms");
    figure("  the same, whole process, trace to a file", value("BM_WholeProcessSingAlong", "simulate_ms"), "%.2f",
           "ms");
    figure("  a C program that only writes that trace", value("BM_WholeProcessSingAlong", "writer_ms"), "%.2f", "ms");
    ratioRow("  simulate / trace writer", value("BM_WholeProcessSingAlong", "ratio"), 3.0, "<= 3 x");
    figure("start-up to the first frame (\"Main Menu\", the app's own), whole process",
           value("BM_StartUpToMenu", "first_frame_ms"), "%.2f", "ms");
    figure("  a C++ program that does nothing", value("BM_StartUpToMenu", "do_nothing_ms"), "%.2f", "ms");
    ratioRow("  start-up / doing nothing", value("BM_StartUpToMenu", "ratio"), 1.5, "<= 1.5 x");
    figure("start-up to the first frame (\"ABC Level\"), whole process",
           value("BM_StartUpToFirstFrame", "first_frame_ms"), "%.2f", "ms");
    figure("  a C++ program that does nothing", value("BM_StartUpToFirstFrame", "do_nothing_ms"), "%.2f", "ms");
    ratioRow("  start-up / doing nothing", value("BM_StartUpToFirstFrame", "ratio"), 1.5, "<= 1.5 x");
    figure("peak resident size of the simulator, whole sing-along",
           value("BM_WholeProcessSingAlong", "app_max_rss_MiB"), "%.1f", "MiB");

    // The two rows share one bar of 3 ms, given as 3e-3 s with a scale of 1e3 for display.
    timed("loading the largest scene: read, parse, build", "BM_LoadLargestScene", 3e-3, 1e3, "ms", "< 3 ms");
    timed("  the same, first load (the audio index read too)", "BM_LoadLargestSceneFirst", 3e-3, 1e3, "ms", "< 3 ms");

    auto heap = r.counter("BM_PeakMemoryAllSingAlongs", "peak_heap_MiB");
    auto rss = r.counter("BM_PeakMemoryAllSingAlongs", "max_rss_MiB");
    rows.push_back({"peak heap, every lesson's whole sing-along", heap ? number(*heap, "%.2f") + " MiB" : "not run",
                    "(no bar)", "-"});
    rows.push_back({"  peak resident size of the benchmark program (all of them)",
                    rss ? number(*rss, "%.1f") + " MiB" : "not run", "(no bar)", "-"});
    // These rows carry no measurement from this program. The bar is chosen by the ninth character,
    // the one right after "web app ": 'c' for code, 'f' for first, anything else for the frame
    // time. Rewording a name can therefore change its bar.
    for (const char* web :
         {"web app code, gzipped", "web app first interactive frame", "web app main-thread time a frame"})
        rows.push_back({web, "measured by the web build",
                        web[8] == 'c'   ? "<= 250 KB"
                        : web[8] == 'f' ? "< 1 s"
                                        : "< 1 ms",
                        "-"});

    // Starting widths of the first three columns, widened below to the longest entry. The verdict
    // comes last and needs no width.
    std::size_t w[3] = {4, 6, 3};
    for (const Row& row : rows) {
        w[0] = std::max(w[0], row.name.size());
        w[1] = std::max(w[1], row.figure.size());
        w[2] = std::max(w[2], row.bar.size());
    }
    // Names and bars are set to the left, values to the right. The casts are needed because printf
    // takes a width given by an asterisk as an int.
    auto line = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
        std::printf("%-*s  %*s  %-*s  %s\n", static_cast<int>(w[0]), a.c_str(), static_cast<int>(w[1]), b.c_str(),
                    static_cast<int>(w[2]), c.c_str(), d.c_str());
    };
    std::printf("\n");
    line("figure", "value", "bar", "met");
    line(std::string(w[0], '-'), std::string(w[1], '-'), std::string(w[2], '-'), "---");
    for (const Row& row : rows) line(row.name, row.figure, row.bar, row.met);
}

}  // namespace

// Initialize takes the library's own flags out of the arguments, so whatever is left over is
// unknown and ends the program with 1 before anything runs. The table has to wait until the runs
// are done, as the reporter collects them on the way. A "NO" in the table does not change the exit
// status.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable(reporter);
    benchmark::Shutdown();
    return 0;
}

// Whole processes, each measured in the same run as what it is compared with, turn about:
// `littlelessons simulate` of the bundled alphabet's full sing-along with its trace written to a
// file against a program that only writes the same trace; the simulator's start-up to its first
// frame (the main menu, and the alphabet scene) against a C++ program that does nothing; and the
// simulator's own peak resident size. Each figure is the CPU time of the process (user and system,
// from wait4), which a busy machine does not inflate as it does the wall time; the wall time is
// shown beside it.
// LL_BENCH_CLI names another simulator binary to measure (for a figure from before a change), and
// LL_BENCH_CONTENT the content folder it reads.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProcessRun {
    double seconds = 0.0;  // CPU, user and system
    double wall = 0.0;
    bool ok = false;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// Runs a program to its end with its standard output and error thrown away.
ProcessRun runProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            run.seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        }
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

std::string simulator() {
    const char* other = std::getenv("LL_BENCH_CLI");
    return other && *other ? other : LL_CLI;
}

std::string content() {
    const char* other = std::getenv("LL_BENCH_CONTENT");
    return other && *other ? other : LL_CONTENT;
}

fs::path scratch(const std::string& name) { return fs::temp_directory_path() / ("ll-bench-" + name); }

// The full sing-along, trace to a file, turn about with the trace writer writing what it wrote.
void BM_WholeProcessSingAlong(benchmark::State& state) {
    const fs::path script = scratch("process-sing.txt"), trace = scratch("process-sing.jsonl"),
                   copy = scratch("process-copy.jsonl");
    std::ofstream(script) << "at 0.1 tap Lesson/Level/Canvas/Play\n";
    const std::vector<std::string> simulate = {simulator(), "simulate",  "--content", content(),
                                               "--start",   "ABC Level", "--script",  script.string(),
                                               "--until",   "215",       "--trace",   trace.string()};
    const std::vector<std::string> writer = {LL_TRACE_WRITER, trace.string(), copy.string()};
    if (!runProcess(simulate).ok) state.SkipWithError("the simulator failed");
    double simulated = 0.0, written = 0.0, simulatedWall = 0.0, writtenWall = 0.0;
    for (auto _ : state) {
        const ProcessRun s = runProcess(simulate);
        const ProcessRun w = runProcess(writer);
        if (!s.ok || !w.ok) state.SkipWithError("a process failed");
        simulated += s.seconds;
        written += w.seconds;
        simulatedWall += s.wall;
        writtenWall += w.wall;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["simulate_ms"] = simulated / n * 1e3;
    state.counters["writer_ms"] = written / n * 1e3;
    state.counters["simulate_wall_ms"] = simulatedWall / n * 1e3;
    state.counters["writer_wall_ms"] = writtenWall / n * 1e3;
    state.counters["ratio"] = simulated / written;
    // The simulator's own peak resident size, from a run started by a small program.
    const fs::path rss = scratch("process-rss.txt");
    std::vector<std::string> measured = {LL_PEAK_RSS, rss.string()};
    measured.insert(measured.end(), simulate.begin(), simulate.end());
    double kib = 0.0;
    if (runProcess(measured).ok) std::ifstream(rss) >> kib;
    state.counters["app_max_rss_MiB"] = kib / 1024.0;
    fs::remove(rss);
    state.counters["trace_bytes"] = static_cast<double>(fs::file_size(trace));
    for (const fs::path& p : {script, trace, copy}) fs::remove(p);
}
BENCHMARK(BM_WholeProcessSingAlong)->Iterations(30)->Unit(benchmark::kMillisecond);

// Start-up to the first frame (the start scene loaded and its frame 0 run), turn about with a
// program that does nothing.
void measureStartUp(benchmark::State& state, const std::string& scene) {
    const std::vector<std::string> first = {simulator(), "simulate", "--content", content(), "--start",
                                            scene,       "--until",  "0",         "--trace", "/dev/null"};
    const std::vector<std::string> nothing = {LL_DO_NOTHING};
    double app = 0.0, empty = 0.0, appWall = 0.0, emptyWall = 0.0;
    for (auto _ : state) {
        const ProcessRun a = runProcess(first);
        const ProcessRun e = runProcess(nothing);
        if (!a.ok || !e.ok) state.SkipWithError("a process failed");
        app += a.seconds;
        empty += e.seconds;
        appWall += a.wall;
        emptyWall += e.wall;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first_frame_ms"] = app / n * 1e3;
    state.counters["do_nothing_ms"] = empty / n * 1e3;
    state.counters["first_frame_wall_ms"] = appWall / n * 1e3;
    state.counters["do_nothing_wall_ms"] = emptyWall / n * 1e3;
    state.counters["ratio"] = app / empty;
}

// The app's own start-up: the main menu.
void BM_StartUpToMenu(benchmark::State& state) { measureStartUp(state, "Main Menu"); }
BENCHMARK(BM_StartUpToMenu)->Iterations(100)->Unit(benchmark::kMillisecond);

// Straight into the largest scene, the alphabet's.
void BM_StartUpToFirstFrame(benchmark::State& state) { measureStartUp(state, "ABC Level"); }
BENCHMARK(BM_StartUpToFirstFrame)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

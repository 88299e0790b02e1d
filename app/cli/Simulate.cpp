/*
 * Runs a scene without a window for a stretch of simulated time and writes its trace as JSON
 * lines, a readable timeline or both. Options, outputs and script are checked first; then the
 * world is built, wired to the trace and the fault callbacks, and stepped with script inputs
 * queued just before the frame that reaches them. The callbacks only set flags: a script fault
 * ends the loop, while a content fault lets it go on. Outputs and settings are finished after the
 * loop in either case, and the flags then decide the exit code.
 */
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>

#include "Commands.h"
#include "Media.h"
#include "Pretty.h"
#include "Script.h"
#include "SettingsFile.h"
#include "content/ContentFile.h"
#include "content/SceneLoader.h"
#include "host/Diagnostics.h"
#include "host/World.h"
#include "lesson/CueWindows.h"
#include "registry/StandardRegistry.h"
#include "render/HitTest.h"

namespace ll::cli {

namespace {

constexpr int kMaxFps = 1000;
// Without --until, the run goes on this long after the script's last input, or this long at all.
constexpr double kTailSeconds = 10.0;
constexpr double kDefaultSeconds = 60.0;

std::optional<double> seconds(const std::string& text) {
    const std::optional<double> value = Trace::parseNumber(text);
    // The sign is tested by its character so that "-0" is refused too; front() is read only once
    // the text has parsed as a number.
    if (!value || text.front() == '-' || *value > kMaxScriptSeconds) return std::nullopt;
    return value;
}

// The initial values are what a run gets when the flag is not given; `until` stays empty then,
// because its default depends on the script.
struct RunOptions {
    std::filesystem::path content;
    std::string start = "Main Menu";
    int fps = 60;
    std::optional<double> until;
    double loadDelay = 0.0;
    std::optional<std::string> script;
    std::optional<std::string> trace;
    bool pretty = false;
    // A fixed default, so runs without --seed all start from the same seed.
    std::uint64_t seed = 1;
    std::optional<std::filesystem::path> settingsFile;
    bool saveSettings = false;
};

// The user's own settings file: $XDG_CONFIG_HOME/littlelessons/settings.json, else the same under
// ~/.config; nullopt when neither variable is set.
std::optional<std::filesystem::path> userSettingsFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A value that does not begin with '/' counts as unset, so an empty or relative
    // XDG_CONFIG_HOME falls through to HOME.
    if (config && *config == '/') return std::filesystem::path(config) / "littlelessons" / "settings.json";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::filesystem::path(home) / ".config" / "littlelessons" / "settings.json";
    return std::nullopt;
}

// Reads and checks the options; on a fault writes it and returns nullopt.
std::optional<RunOptions> optionsFrom(const Flags& flags, std::ostream& err) {
    RunOptions s;
    s.content = contentDir(flags);
    if (auto v = flags.get("--start")) {
        if (v->empty()) {
            usageError(flags, "--start needs a scene name", err);
            return std::nullopt;
        }
        s.start = *v;
    }
    if (auto v = flags.get("--fps")) {
        int fps = 0;
        auto [ptr, ec] = std::from_chars(v->data(), v->data() + v->size(), fps);
        // The parse must end at the last character, so "60fps" is refused, and a number too big
        // for an int is caught through `ec`.
        if (v->empty() || ec != std::errc() || ptr != v->data() + v->size() || fps < 1 || fps > kMaxFps) {
            usageError(flags,
                       "--fps: '" + *v + "' is not a whole number from " + std::to_string(kLowestFrameRate) + " to " +
                           std::to_string(kMaxFps),
                       err);
            return std::nullopt;
        }
        // A rate of 1 or more but below kLowestFrameRate passed the check above; it is refused
        // here on its own, so that the message can give the reason.
        if (fps < kLowestFrameRate) {
            usageError(flags,
                       "--fps: " + *v +
                           " frames a second could step over a cue between two frames; the lowest rate is " +
                           std::to_string(kLowestFrameRate),
                       err);
            return std::nullopt;
        }
        s.fps = fps;
    }
    for (const char* name : {"--until", "--load-delay"}) {
        auto v = flags.get(name);
        if (!v) continue;
        auto value = seconds(*v);
        if (!value) {
            usageError(flags, std::string(name) + ": '" + *v + "' is not a number of seconds from 0 to 86400", err);
            return std::nullopt;
        }
        // Compared as a string_view because == on two char pointers would compare addresses, not
        // text.
        if (std::string_view(name) == "--until")
            s.until = *value;
        else
            s.loadDelay = *value;
    }
    s.script = flags.get("--script");
    s.trace = flags.get("--trace");
    if (s.trace && s.trace->empty()) {
        usageError(flags, "--trace needs a file name", err);
        return std::nullopt;
    }
    if (auto v = flags.get("--settings")) {
        if (v->empty()) {
            usageError(flags, "--settings needs a file name", err);
            return std::nullopt;
        }
        s.settingsFile = *v;
    }
    if (flags.has("--user-settings")) {
        if (s.settingsFile) {
            usageError(flags, "--settings and --user-settings name two records; give one", err);
            return std::nullopt;
        }
        s.settingsFile = userSettingsFile();
        if (!s.settingsFile) {
            usageError(flags, "--user-settings: neither XDG_CONFIG_HOME nor HOME names a folder", err);
            return std::nullopt;
        }
    }
    s.saveSettings = flags.has("--save-settings");
    if (s.saveSettings && !s.settingsFile) {
        usageError(flags, "--save-settings needs the record it writes back: --settings FILE or --user-settings", err);
        return std::nullopt;
    }
    s.pretty = flags.has("--pretty");
    // Comparing the optional with "-" is false when no --trace was given. --pretty together with
    // --trace FILE is fine, as they write to different places.
    if (s.pretty && s.trace == "-") {
        usageError(flags, "--pretty and --trace - would both write to standard output", err);
        return std::nullopt;
    }
    if (auto v = flags.get("--seed")) {
        // Parsing into an unsigned number refuses a minus sign, and a value past 2^64 - 1 sets
        // `ec`.
        auto [ptr, ec] = std::from_chars(v->data(), v->data() + v->size(), s.seed);
        if (v->empty() || ec != std::errc() || ptr != v->data() + v->size()) {
            usageError(flags, "--seed: '" + *v + "' is not a whole number from 0 to 2^64 - 1", err);
            return std::nullopt;
        }
    }
    return s;
}

std::string seconds3(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", t);
    return buf;
}

}  // namespace

int runSimulate(const Flags& flags, std::ostream& out, std::ostream& err) {
    const std::optional<RunOptions> s = optionsFrom(flags, err);
    if (!s) return kExitUsage;
    // Frames and sound come from the media library, loaded only for a run that asks for them.
    std::unique_ptr<StepOutputs> outputs;
    if (wantsMedia(flags)) {
        std::string why;
        const MediaCommands* media = mediaCommands(why);
        if (!media) {
            err << "littlelessons simulate: " << why << '\n';
            return kExitContent;
        }
        outputs = media->outputs(flags, s->content, err);
        if (!outputs) return kExitUsage;
    }

    Script script;
    if (s->script) {
        std::string why;
        auto text = readRegularFile(*s->script, kMaxScriptFileBytes, why);
        if (!text) {
            err << oneLine(*s->script) << ": the script " << why << '\n';
            return kExitUsage;
        }
        script = parseScript(*text, *s->script);
        if (!script.errors.empty()) {
            for (const std::string& e : script.errors) err << e << '\n';
            return kExitUsage;
        }
    }

    std::unique_ptr<std::ofstream> traceFile;
    if (s->trace && *s->trace != "-") {
        // Opening empties the file, so it waits until the flags and the script have passed: a
        // faulty script leaves an earlier trace as it was.
        traceFile = std::make_unique<std::ofstream>(*s->trace, std::ios::binary | std::ios::trunc);
        if (!*traceFile) {
            err << *s->trace << ": cannot write the trace\n";
            return kExitUsage;
        }
    }
    // The JSON trace goes to the file, else to standard output unless the timeline takes its place.
    std::ostream* json = traceFile ? traceFile.get() : (s->pretty && !s->trace ? nullptr : &out);
    std::optional<PrettyTrace> pretty;
    if (s->pretty) pretty.emplace(out);

    const ComponentRegistry registry = makeStandardRegistry();
    ContentScenes scenes(s->content, registry);
    bool contentFault = false;
    bool scriptFault = false;
    auto report = [&](const std::string& message) {
        // Flushed first, so that where both streams end in one terminal the message comes after
        // the trace lines that led to it.
        out.flush();
        err << message << '\n';
    };
    for (const std::string& e : scenes.errors()) {
        report(e);
        // Faults in the content do not stop the run here; they are remembered for the exit code.
        contentFault = true;
    }

    Settings settings;  // before the world, which keeps a reference to it, so that it outlives it
    // The step is the inverse of the rate: 60 frames a second give steps of about 0.0167 s.
    World world(scenes, WorldOptions{1.0 / s->fps, s->loadDelay, s->seed});
    world.attach(settings);
    // Assigned in place after the attach, so the world sees the loaded values through its
    // reference before the first scene loads.
    if (s->settingsFile) settings = loadSettingsFile(*s->settingsFile, s->saveSettings, err);
    if (outputs) outputs->applySettings(settings);
    installHitTest(world);
    // Set before the load, so that lines traced during it are kept. The sink and the callbacks
    // below capture locals by reference; those are declared before the world and so outlive it.
    world.trace().setSink([&](std::string_view line) {
        // `json` is null only for --pretty without --trace; with --pretty and a trace file each
        // line goes to both.
        if (json) {
            json->write(line.data(), static_cast<std::streamsize>(line.size()));
            json->put('\n');
        }
        if (pretty) pretty->line(line);
    });
    world.onError = [&](const std::string& message) {
        report(message);
        contentFault = true;
    };
    world.onInputError = [&](const InputEvent&, const std::string& message) {
        report(message);
        scriptFault = true;
    };

    world.loadSceneNow(s->start);
    // An accepted scene is still pending, as no step has run; if nothing is pending the load was
    // refused, and the names that would have worked are listed.
    if (!world.loadPending()) {
        std::string known;
        for (const std::string& name : scenes.sceneNames()) known += (known.empty() ? "" : ", ") + ("'" + name + "'");
        report("littlelessons simulate: the start scene '" + s->start +
               "' did not load (the content's scenes: " + (known.empty() ? std::string("none") : known) + ")");
        return kExitContent;
    }

    // --until wins; otherwise a last input at 12 s ends the run at 22 s, and a run without inputs
    // lasts 60 s.
    const double until = s->until                ? *s->until
                         : script.events.empty() ? kDefaultSeconds
                                                 : script.events.back().time + kTailSeconds;
    std::size_t next = 0;
    while (!world.quitRequested() && !scriptFault && frameTimeReaches(until, world.nextFrameTime())) {
        // Queues all inputs that are due, in script order, so several can share a step: at 60
        // frames a second those at 1.001 s and 1.002 s can go in together.
        while (next < script.events.size() && frameTimeReaches(world.nextFrameTime(), script.events[next].time)) {
            if (outputs) outputs->inputQueued(world, script.events[next].input);
            world.queueInput(script.events[next++].input);
        }
        world.step();
        // A failed output does not end the run, so the trace still covers all of it.
        if (outputs && !outputs->afterStep(world, err)) contentFault = true;
    }
    // Also done after a quit or a script fault, so the sound of a run cut short is still written.
    if (outputs && !outputs->finish(err)) contentFault = true;
    // Saves the same object the world was attached to, so changes made to it during the run are in
    // the record.
    if (s->saveSettings && !saveSettingsFile(*s->settingsFile, settings, err)) contentFault = true;

    if (pretty) {
        // The quit is tested first, so it is the reason given even if a script fault came in the
        // same step.
        const std::string why = world.quitRequested() ? "the app quit"
                                : scriptFault         ? "stopped at a script fault"
                                                      : "reached " + seconds3(until) + " s";
        pretty->end(world.time(), world.frame(), why);
    }
    // `next` is the first input not yet queued. Left-over inputs are reported without changing the
    // exit code, and not at all after a script fault, which has already explained the early end.
    if (next < script.events.size() && !scriptFault)
        report("littlelessons simulate: the run ended before " + std::to_string(script.events.size() - next) +
               " input(s) of the script, the first at " + script.events[next].input.origin);
    // Flushed before the test, because a write can fail as late as the flush, for example on a
    // full disk. Such a failure decides the exit code even after a script fault.
    if (json) json->flush();
    if (json && !*json) {
        report((traceFile ? *s->trace : std::string("standard output")) + ": writing the trace failed");
        return kExitContent;
    }
    // A script fault outranks a content fault when both happened.
    return scriptFault ? kExitUsage : contentFault ? kExitContent : kExitOk;
}

}  // namespace ll::cli

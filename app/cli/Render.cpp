/*
 * Turns command-line flags into one PNG. The flags and the script are checked before the world is
 * built, then the world is stepped frame by frame, each script input being queued just before the
 * step whose time reaches it. The writer draws the world as it stands after the last step. Faults
 * raised through the world's callbacks only set flags, which are read afterwards: a script fault
 * ends the run without a picture, while a content fault still lets the picture be written and
 * shows in the exit code.
 */
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "Commands.h"
#include "Frames.h"
#include "RunOutputs.h"
#include "Script.h"
#include "content/ContentFile.h"
#include "content/SceneLoader.h"
#include "host/Diagnostics.h"
#include "host/Trace.h"
#include "host/World.h"
#include "registry/StandardRegistry.h"
#include "render/HitTest.h"

namespace ll::cli {

namespace {

// Without --at, the frame shows the scene this long after the script's last input (or at 0).
constexpr double kSettleSeconds = 1.0;

}  // namespace

// `littlelessons render`: plays a scene with a script up to a time and writes that frame as a PNG.
int runRender(const Flags& flags, std::ostream& out, std::ostream& err) {
    const std::filesystem::path content = contentDir(flags);
    std::string scene = "Main Menu";
    if (auto v = flags.get("--scene")) {
        if (v->empty()) return usageError(flags, "--scene needs a scene name", err);
        scene = *v;
    }
    const auto size = frameSizeFrom(flags, err);
    if (!size) return kExitUsage;
    const std::string file = flags.get("--out").value_or("frame.png");
    if (file.empty()) return usageError(flags, "--out needs a file name", err);

    Script script;
    if (auto path = flags.get("--script")) {
        std::string why;
        auto text = readRegularFile(*path, kMaxScriptFileBytes, why);
        if (!text) {
            err << oneLine(*path) << ": the script " << why << '\n';
            return kExitUsage;
        }
        script = parseScript(*text, *path);
        if (!script.errors.empty()) {
            for (const std::string& e : script.errors) err << e << '\n';
            return kExitUsage;
        }
    }
    // The parser refuses a time earlier than the one before, so the last event is also the latest:
    // a last input at 2.5 s gives a frame at 3.5 s.
    double at = script.events.empty() ? 0.0 : script.events.back().time + kSettleSeconds;
    if (auto v = flags.get("--at")) {
        const std::optional<double> value = Trace::parseNumber(*v);
        if (value) at = *value;
        if (!value || at < 0.0 || at > kMaxScriptSeconds)
            return usageError(flags, "--at: '" + *v + "' is not a number of seconds from 0 to 86400", err);
    }

    const ComponentRegistry registry = makeStandardRegistry();
    ContentScenes scenes(content, registry);
    bool contentFault = false, scriptFault = false;
    for (const std::string& e : scenes.errors()) {
        err << e << '\n';
        contentFault = true;
    }
    World world(scenes);
    installHitTest(world);
    // The callbacks are set before the scene loads, so that an error raised during the load is
    // reported too.
    world.onError = [&](const std::string& message) {
        err << message << '\n';
        contentFault = true;
    };
    world.onInputError = [&](const InputEvent&, const std::string& message) {
        err << message << '\n';
        scriptFault = true;
    };
    world.loadSceneNow(scene);
    // No step has run yet, so a scene that was accepted is still pending here; nothing pending
    // means the load was refused.
    if (!world.loadPending()) {
        err << "littlelessons render: the scene '" << scene << "' did not load\n";
        return kExitContent;
    }
    FrameWriter writer(content, *size);
    std::size_t next = 0;
    // The time is tested after the body, so the world takes at least one step before it is drawn,
    // even with --at 0.
    do {
        while (next < script.events.size() && frameTimeReaches(world.nextFrameTime(), script.events[next].time)) {
            // The writer hears of the input first, while the world is still as it was before it;
            // `next` moves on only in the line after, so both calls get the same event.
            writer.inputQueued(world, script.events[next].input);
            world.queueInput(script.events[next++].input);
        }
        world.step();
    } while (!world.quitRequested() && !scriptFault && frameTimeReaches(at, world.nextFrameTime()));
    if (scriptFault) return kExitUsage;

    std::string error;
    if (!writer.write(world, file, error)) {
        err << error << '\n';
        return kExitContent;
    }
    // Read after the write, so that problems met while drawing are included; the picture stays and
    // only the exit code changes.
    for (const std::string& p : writer.renderer().problems()) {
        err << "littlelessons render: " << p << '\n';
        contentFault = true;
    }
    char when[32];
    // The world's own time, not `at`: the last frame may fall a little before the time asked for.
    std::snprintf(when, sizeof when, "%.3f", world.time());
    out << file << ": '" << world.sceneName() << "' at " << when << " s, " << size->width << "x" << size->height
        << '\n';
    return contentFault ? kExitContent : kExitOk;
}

}  // namespace ll::cli

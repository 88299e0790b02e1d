// Feeds arbitrary bytes to the script parser. Every input must either come back as faults, each a
// line "FILE:LINE: message" naming a line of the input, or as inputs in time order that print back
// to a script which parses to the same inputs. The inputs are then delivered to a running scene:
// a target that does not resolve is reported with its line, and the scene stays as it was.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Script.h"
#include "content/SceneLoader.h"
#include "host/Diagnostics.h"
#include "host/World.h"
#include "registry/StandardRegistry.h"

namespace {

// Aborts the process when a condition fails, which the fuzzer reports as a crash and keeps the
// input for. Unlike assert, it stays active in a build with NDEBUG.
void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Gives the scripts something to hit: a root button, a child, and a disabled child whose name
// holds a space, which a target must carry through unsplit.
constexpr std::string_view kScene = R"({"scene": "S", "objects": [
  {"name": "Root", "components": [{"type": "Button"}], "children": [
    {"name": "Play", "components": [{"type": "Button"}]},
    {"name": "Two Words", "components": [{"type": "Button", "enabled": false}]}]}]})";

// Parses the same scene afresh on each load and ignores the name it is asked for. The registry is
// a member, so it lives as long as the provider that parses with it.
class OneScene : public ll::SceneProvider {
public:
    ll::SceneLoad loadNow(std::string_view) override { return ll::parseScene(kScene, "s.json", ".", registry_); }

private:
    ll::ComponentRegistry registry_ = ll::makeStandardRegistry();
};

// Writes one line for each event, in the syntax the parser reads. Doubles get 17 significant
// digits and floats 9, enough to read back to the very same value, so the caller can compare with
// == and needs no tolerance.
std::string print(const ll::Script& script) {
    std::string text;
    // Holds numbers and fixed words, never a target, whose length has no bound here. The longest
    // use, "tap-at" with two floats of up to 15 characters each, stays under 40.
    char buf[64];
    for (const ll::ScriptEvent& e : script.events) {
        std::snprintf(buf, sizeof buf, "at %.17g ", e.time);
        text += buf;
        switch (e.input.kind) {
            case ll::InputEvent::Kind::Tap: text += "tap " + e.input.target; break;
            case ll::InputEvent::Kind::TapAt:
            case ll::InputEvent::Kind::Move:
                std::snprintf(buf, sizeof buf, "%s %.9g %.9g",
                              e.input.kind == ll::InputEvent::Kind::Move ? "move" : "tap-at",
                              static_cast<double>(e.input.x), static_cast<double>(e.input.y));
                text += buf;
                break;
            case ll::InputEvent::Kind::Hold:
                // The seconds follow the target, so a target with spaces still ends where the last
                // number begins.
                std::snprintf(buf, sizeof buf, " %.17g", e.input.seconds);
                text += "hold " + e.input.target + buf;
                break;
            case ll::InputEvent::Kind::Back: text += "back"; break;
            case ll::InputEvent::Kind::Drag:
                std::snprintf(buf, sizeof buf, "drag %.9g %.9g", static_cast<double>(e.input.x),
                              static_cast<double>(e.input.y));
                text += buf;
                // The path is a flat list x, y, x, y of the points after the first; the first
                // point is in x and y, printed above.
                for (float v : e.input.path) {
                    std::snprintf(buf, sizeof buf, " %.9g", static_cast<double>(v));
                    text += buf;
                }
                std::snprintf(buf, sizeof buf, " %.17g", e.input.seconds);
                text += buf;
                break;
            // The parser must not produce this kind, so meeting one aborts.
            case ll::InputEvent::Kind::Release: check(false, "a script holds no release"); break;
        }
        text += '\n';
    }
    return text;
}

}  // namespace

// Works in three stages: check the faults and stop, or check each event, then the round trip
// through print, then play the events into a world. The later stages rely on the earlier ones
// having passed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ll::Script script = ll::parseScript(text, "fuzz.txt");
    if (!script.errors.empty()) {
        for (const std::string& e : script.errors) {
            check(e.starts_with("fuzz.txt:"), "a fault names the file");
            // 9 is the length of "fuzz.txt:". For "fuzz.txt:12: x" the scan stops at 11, where ":
            // " must follow, with at least one character after it.
            std::size_t i = 9;
            while (i < e.size() && e[i] >= '0' && e[i] <= '9') ++i;
            // i > 9 demands at least one digit. The prefix check above keeps i within the string,
            // so compare does not throw even when the digits end it.
            check(i > 9 && e.compare(i, 2, ": ") == 0 && e.size() > i + 2,
                  "a fault names its line, then what is wrong");
            // atol stops at the colon after the digits.
            check(std::atol(e.c_str() + 9) >= 1, "line numbers start at 1");
            check(e.find_first_of("\r\n") == std::string::npos && ll::oneLine(e) == e, "a fault is one line of UTF-8");
        }
        return 0;
    }

    double last = 0.0;
    int lastLine = 0;
    for (const ll::ScriptEvent& e : script.events) {
        check(std::isfinite(e.time) && e.time >= 0.0 && e.time <= ll::kMaxScriptSeconds, "a time is in range");
        // Equal times are allowed: two inputs may fall at the same moment, while their line
        // numbers must still rise.
        check(e.time >= last, "times never go back");
        check(e.line > lastLine, "one input a line, in order");
        check(e.input.origin == "fuzz.txt:" + std::to_string(e.line), "an input's origin is its line");
        if (e.input.kind == ll::InputEvent::Kind::Tap || e.input.kind == ll::InputEvent::Kind::Hold) {
            const std::string& t = e.input.target;
            // Comes before the trim check, as front() and back() need a non-empty string.
            check(!t.empty(), "a tap has a target");
            check(t.find_first_of("\r\n") == std::string::npos, "a target is on one line");
            check(t.front() != ' ' && t.front() != '\t' && t.back() != ' ' && t.back() != '\t', "a target is trimmed");
        }
        if (e.input.kind == ll::InputEvent::Kind::TapAt || e.input.kind == ll::InputEvent::Kind::Move ||
            e.input.kind == ll::InputEvent::Kind::Drag)
            check(std::isfinite(e.input.x) && std::isfinite(e.input.y), "a point is finite");
        // The path holds whole points: one further point gives size 2, two give 4, and a size of 3
        // would be half a point.
        if (e.input.kind == ll::InputEvent::Kind::Drag)
            check(e.input.path.size() >= 2 && e.input.path.size() % 2 == 0 && e.input.seconds > 0.0,
                  "a drag has a second point and a time");
        last = e.time;
        lastLine = e.line;
    }

    // What the parser read prints back to a script that reads the same.
    const ll::Script again = ll::parseScript(print(script), "again.txt");
    check(again.errors.empty(), "a printed script parses");
    // Must hold before the loop, which uses one index for both lists.
    check(again.events.size() == script.events.size(), "a printed script has the same inputs");
    for (std::size_t i = 0; i < again.events.size(); ++i) {
        const ll::InputEvent& a = script.events[i].input;
        const ll::InputEvent& b = again.events[i].input;
        check(again.events[i].time == script.events[i].time, "the same times");
        // Origin and line are left out: the printed script has another file name, and its events
        // are numbered without the gaps the input may have had.
        check(a.kind == b.kind && a.target == b.target && a.x == b.x && a.y == b.y && a.seconds == b.seconds &&
                  a.path == b.path,
              "the same inputs");
    }

    // Delivered to a scene: unresolved targets are faults of their line; the scene goes on.
    OneScene scenes;
    ll::World world(scenes);
    bool fault = false;
    // Set before the load, so that a failure to load this fixed scene aborts too.
    world.onError = [](const std::string&) { check(false, "the scene loads"); };
    world.onInputError = [&](const ll::InputEvent& e, const std::string& message) {
        check(message.starts_with(e.origin + ": "), "an input fault names its line");
        fault = true;
    };
    world.loadSceneNow("S");
    world.step();
    std::size_t next = 0;
    // Plays at most 64 frames, so an event timed later than those is not delivered. A quit request
    // also ends the run.
    for (int frame = 0; frame < 64 && next < script.events.size() && !world.quitRequested(); ++frame) {
        // Queues each event due by the coming frame, so several can share one step; next carries
        // over between frames and stops at 256. The 1e-9 keeps an event written for exactly a
        // frame's time from slipping a frame through rounding.
        while (next < script.events.size() && next < 256 && script.events[next].time <= world.nextFrameTime() + 1e-9)
            world.queueInput(script.events[next++].input);
        world.step();
        // Checked after each step, whether or not the inputs found their targets.
        check(world.sceneName() == "S", "the scene stays");
    }
    (void)fault;
    return 0;
}

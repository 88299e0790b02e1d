// A stage at rest asks the page for no frames: the core says how long it stays quiet
// (WebApp::quietUntil), the page presents nothing until then unless touched, and the frame after
// runs every step owed. On the bundled content, with the same taps at the same real times, a page
// that sleeps so runs the core exactly as one that presents every frame: the same trace, and at
// each frame it does present the same drawing and sound. And nothing the core said was quiet
// changes before its time.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "WebApp.h"
#include "content/AudioIndex.h"
#include "content/SceneLoader.h"
#include "json/JsonText.h"
#include "registry/StandardRegistry.h"

namespace ll {
namespace {

constexpr double kTick = 1.0 / 60.0;  // the display's frame
constexpr int kTicks = 6000;

void configureBundled(WebApp& app) {
    const std::filesystem::path content = LL_CONTENT;
    const ComponentRegistry registry = makeStandardRegistry();
    ContentScenes scenes(content, registry);
    std::string table = "{";
    for (const std::string& name : scenes.sceneNames()) {
        const std::string file = std::filesystem::relative(scenes.fileOf(name), content).generic_string();
        app.addSceneText(file, readTextFile(content / file).value_or(""));
        if (table.size() > 1) table += ',';
        appendJsonText(table, name);
        table += ':';
        appendJsonText(table, file);
    }
    ASSERT_TRUE(app.configure(table + "}", readTextFile(content / kAudioIndexFile).value_or("{}")));
}

// The centre of the first object with a component of the type that takes a tap.
std::optional<std::pair<float, float>> placeOf(const WebApp& app, std::string_view type) {
    const std::string lines = app.describe(type);  // "path\tx\ty\ttappable" a line
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = lines.find('\n', at);
        const std::string line = lines.substr(at, end - at);
        at = end + 1;
        const auto x = line.find('\t'), y = line.find('\t', x + 1), t = line.find('\t', y + 1);
        if (line.substr(t + 1) == "1") return std::pair(std::stof(line.substr(x + 1)), std::stof(line.substr(y + 1)));
    }
    return std::nullopt;
}

// What a frame shows and sounds: a hash of the draw words, the time, and the sources playing
// (`positions`: with where they are, which moves while anything plays).
std::string shown(const WebApp& app, bool positions = true) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const std::uint32_t w : app.drawing().words()) hash = (hash ^ w) * 1099511628211ull;
    std::string out = "drawing " + std::to_string(hash) + " of " + std::to_string(app.drawing().size()) + " words";
    if (positions) out += " at " + std::to_string(app.time());
    for (const AudioVoice& v : app.playingVoices()) {
        out += "; " + std::to_string(v.id) + ' ' + *v.file + (v.playing ? " playing" : "") + " start " +
               std::to_string(v.starts) + " volume " + std::to_string(v.volume);
        if (positions) out += " at " + std::to_string(v.position);
    }
    return out;
}

// The taps of a run, by display frame: through the menu into a close-up (each left to come to
// rest), the overview, the sing-along, a game round; then taps at random places and times.
struct Tap {
    int tick;
    std::string role;  // a component type to tap, or empty: at (x, y)
    float x = 0.0f, y = 0.0f;
};
std::vector<Tap> script() {
    std::vector<Tap> taps = {{600, "ABClevel"},          {800, "AlphabetButton"},    {1400, "ZoomOut5050Script"},
                             {1700, "PlayButtonScript"}, {2000, "StopButtonScript"}, {2200, "FindItButton"}};
    std::mt19937 random(7);
    for (int tick = 2600; tick < kTicks - 60;) {
        tick += 20 + static_cast<int>(random() % 400);
        taps.push_back({tick, "", static_cast<float>(random() % 1280), static_cast<float>(random() % 720)});
    }
    return taps;
}

struct PageRun {
    std::vector<std::string> errors;
    std::vector<std::pair<int, std::string>> fetches;
    WebApp app{{[this](int request, const std::string& file) { fetches.emplace_back(request, file); },
                [this](const std::string& e) { errors.push_back(e); }},
               LL_CONTENT};
    std::string trace;
    PageRun() {
        configureBundled(app);
        app.recordTrace();
        app.start("Main Menu");
    }
    void tap(const Tap& t) {
        float x = t.x, y = t.y;
        if (!t.role.empty()) {
            const auto at = placeOf(app, t.role);
            ASSERT_TRUE(at) << t.role << " takes no tap at frame " << t.tick;
            std::tie(x, y) = *at;
        }
        app.tap(0, x, y);
    }
    // After a frame, as the page does: scene texts fetched, the trace taken.
    void afterFrame() {
        for (const auto& [request, file] : fetches)
            app.sceneArrived(request, readTextFile(std::filesystem::path(LL_CONTENT) / file));
        fetches.clear();
        trace += app.takeTrace();
    }
};

TEST(WebQuiet, APageThatSleepsWhileTheCoreIsQuietRunsItAsOneThatPresentsEveryFrame) {
    const std::vector<Tap> taps = script();
    // Every frame presented; what each shows, and whether the core said it was quiet before it.
    // (One run at a time: the music holder is one for the process.)
    std::vector<std::string> shows(kTicks);
    std::string trace;
    {
        PageRun every;
        double quietTill = -1.0;
        std::string quietShows;
        int quietFrames = 0;
        std::size_t next = 0;
        for (int tick = 0; tick < kTicks; ++tick) {
            bool tapped = false;
            if (next < taps.size() && taps[next].tick == tick) {
                every.tap(taps[next++]);
                tapped = true;
            }
            every.app.frame(tick == 0 ? 0.0 : kTick);
            if (tapped) every.app.release(0);
            every.afterFrame();
            shows[tick] = shown(every.app);
            const double now = every.app.time();
            if (now < quietTill - 1e-9 && !tapped) {
                ++quietFrames;
                ASSERT_FALSE(every.app.drawingChanged()) << "frame " << tick << " in " << every.app.sceneName();
                ASSERT_EQ(shown(every.app, false), quietShows) << "frame " << tick << " in " << every.app.sceneName();
            }
            if (every.app.quietUntil() > now) {
                if (now >= quietTill - 1e-9 || tapped) quietShows = shown(every.app, false);
                quietTill = every.app.quietUntil();
            } else {
                quietTill = -1.0;
            }
        }
        EXPECT_GT(quietFrames, 500) << "the menu and the close-up come to rest";
        EXPECT_TRUE(every.errors.empty()) << every.errors.front();
        trace = every.trace;
    }

    // Frames only while something moves: asleep while the core is quiet for more than 0.1 s, up to
    // a little before its next moment and for a second at most, or until the next tap.
    PageRun sleeper;
    int presented = 0, last = 0;
    int wakeAt = -1;  // asleep until this frame
    std::size_t next = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
        const bool tapNow = next < taps.size() && taps[next].tick == tick;
        if (wakeAt >= 0 && !tapNow && tick < wakeAt) continue;
        bool afterQuiet = false;
        if (wakeAt >= 0 && tapNow) {
            // A touch wakes it: the steps owed up to now run first, then the tap as usual.
            sleeper.app.frameAfterQuiet((tick - 1 - last) * kTick);
            sleeper.afterFrame();
            last = tick - 1;
        } else if (wakeAt >= 0) {
            afterQuiet = true;
        }
        wakeAt = -1;
        if (tapNow) sleeper.tap(taps[next++]);
        const double seconds = tick == 0 ? 0.0 : (tick - last) * kTick;
        if (afterQuiet)
            sleeper.app.frameAfterQuiet(seconds);
        else
            sleeper.app.frame(seconds);
        if (tapNow) sleeper.app.release(0);
        sleeper.afterFrame();
        last = tick;
        ++presented;
        ASSERT_EQ(shown(sleeper.app), shows[tick]) << "frame " << tick << " in " << sleeper.app.sceneName();
        const double quiet = sleeper.app.quietUntil() - sleeper.app.time();
        if (quiet >= 0.1) wakeAt = tick + static_cast<int>(std::min(60.0, std::floor((quiet - 2 * kTick) / kTick)));
    }
    EXPECT_EQ(sleeper.trace, trace);
    EXPECT_FALSE(trace.empty());
    EXPECT_LT(presented, kTicks - 500) << "the stage at rest asks for few frames";
}

TEST(WebQuiet, WhatThePageChangesEndsTheQuietUntilAStepHasSeenIt) {
    // The page's changes come between frames, and the frame after may run no step (a wake-up just
    // ran them all): until one has, the core cannot tell what they change.
    PageRun run;
    int tick = 0;
    for (; tick < 900 && !(run.app.quietUntil() > run.app.time()); ++tick) {
        run.app.frame(tick == 0 ? 0.0 : kTick);
        run.afterFrame();
    }
    ASSERT_GT(run.app.quietUntil(), run.app.time()) << "the menu comes to rest";
    const std::function<void()> changes[] = {
        [&] { run.app.setSystemReducedMotion(true); },
        [&] { run.app.setSettings(run.app.settingsText()); },
        [&] { run.app.changeChild(WebApp::ChildChange::Add, 0, "Sam"); },
    };
    for (const auto& change : changes) {
        change();
        EXPECT_EQ(run.app.quietUntil(), run.app.time());
        run.app.frame(0.0);
        EXPECT_EQ(run.app.quietUntil(), run.app.time()) << "no step has run";
        run.app.frame(kTick);
        run.afterFrame();
    }
    EXPECT_TRUE(run.errors.empty()) << run.errors.front();
}

}  // namespace
}  // namespace ll

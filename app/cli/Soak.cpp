// littlelessons soak: plays the content with random input from a seeded generator and checks the
// app's invariants after every frame (SoakChecks.cpp lists them). The same seed gives the same run.
//
// Each event is one of: a tap on a button by its path (one that accepts taps, mostly, or any), a tap
// at a point of the stage (anywhere, or on a button's picture) found through the hit test, a burst of
// taps in one frame, a double tap (two taps at the middle of a button's pictures, 30 to 300 ms
// apart), the back key, or a pause (a few frames up to minutes). The back key in the menu
// quits the app, so the generator presses it there only now and then; when the app quits, a new
// world starts on the same content and the run goes on. A close-up found waiting for its zoom-out
// button after a long quiet is ended by tapping that button, which must bring back the overview.
// Each round of the game is played in a style drawn when it begins: mostly answering (the asked
// item, else the events above), with no tap at all, or with taps on the items it has faded only;
// the last two must end by themselves.
//
// When a world ends (the app quits, or the run's events are spent) the settings record it would save
// must read back whole and equal to what the core holds; the next world starts from that record, as
// the app starts again from what it saved.
//
// A broken invariant stops the run: the seed, the frame, the invariant and the input of the running
// world so far are printed, the input as a script for `littlelessons simulate`, also written to a file
// (and the record the world started from, when it is not the defaults, to a second one).

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Commands.h"
#include "SoakChecks.h"
#include "SoakRecord.h"
#include "content/LessonTable.h"
#include "content/SceneLoader.h"
#include "host/Button.h"
#include "host/World.h"
#include "registry/StandardRegistry.h"
#include "render/DrawList.h"
#include "render/HitTest.h"
#include "render/PictureBounds.h"
#include "render/Stage.h"
#include "settings/Settings.h"

namespace ll::cli {

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr std::uint64_t kMaxEvents = 100'000'000;

// A seeded generator with its own mappings, so a seed gives the same run with every standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    // A whole number in [0, n).
    std::uint64_t below(std::uint64_t n) { return n ? engine_() % n : 0; }
    int between(int lo, int hi) {
        return lo + static_cast<int>(below(static_cast<std::uint64_t>(std::int64_t{hi} - lo + 1)));
    }
    // A real number in [0, 1).
    double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }

private:
    std::mt19937_64 engine_;
};

struct Totals {
    std::uint64_t events = 0;
    std::uint64_t taps = 0;
    std::uint64_t pointTaps = 0;
    std::uint64_t drags = 0;
    std::uint64_t bursts = 0;
    std::uint64_t doubleTaps = 0;
    std::uint64_t backs = 0;
    std::uint64_t pauses = 0;
    std::uint64_t restarts = 0;
    std::uint64_t silentRounds = 0;  // rounds the soak left without a tap
    std::uint64_t fadedRounds = 0;   // rounds in which it tapped only the faded items
    int mostHearings = 0;
    soak::SoakStats checks;
    double simulatedSeconds = 0.0;

    void add(const soak::SoakStats& s) {
        checks.frames += s.frames;
        checks.closeUps += s.closeUps;
        checks.singAlongs += s.singAlongs;
        checks.scenes += s.scenes;
        checks.acceptedTaps += s.acceptedTaps;
        checks.refusedTaps += s.refusedTaps;
        checks.zoomOutProbes += s.zoomOutProbes;
        checks.rounds += s.rounds;
        checks.roundsFinished += s.roundsFinished;
        checks.roundsEndedQuietly += s.roundsEndedQuietly;
        checks.countRounds += s.countRounds;
        checks.matchRounds += s.matchRounds;
        checks.doubleTaps += s.doubleTaps;
    }
};

std::string seconds4(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", t);
    return buf;
}

std::string seconds3(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", t);
    return buf;
}

// The shortest text that reads back as the same number: a frame's time given to --until must not
// be rounded below that frame. (Found by digits, as the web build's library has no to_chars of a
// double.)
std::string exactSeconds(double t) {
    char buf[32];
    for (int decimals = 0; decimals <= 20; ++decimals) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, t);
        if (std::strtod(buf, nullptr) == t) break;
    }
    return buf;
}

// One soak run of one seed: worlds one after another on the same content.
class SoakRun {
public:
    SoakRun(ContentScenes& scenes, const soak::SoakContent& content, std::uint64_t seed, std::uint64_t events)
        : scenes_(scenes), content_(content), seed_(seed), events_(events), random_(seed) {}

    // True when every invariant held; otherwise `failure` and `script` say what broke and how.
    bool run() {
        startWorld();
        while (totals.events < events_ && !failure) {
            ++totals.events;
            playEvent();
        }
        if (!failure) checkSavedRecord();
        totals.add(checker_->stats());
        totals.simulatedSeconds += world_->time();
        return !failure;
    }

    Totals totals;
    std::optional<std::string> failure;
    std::string script;     // the input of the failing world, as a script
    Settings startRecord;   // the record the failing world started from
    double failedAt = 0.0;  // the failing frame's time
    double loadDelay = 0.0;

private:
    // The record the world would save, read back as the next start of the app reads it.
    bool checkSavedRecord() {
        if (auto broken = soak::savedRecordFault(worldRecord_, record_)) fail(*broken);
        return !failure;
    }

    void startWorld() {
        if (world_) {
            if (!checkSavedRecord()) return;
            totals.add(checker_->stats());
            totals.simulatedSeconds += world_->time();
            ++totals.restarts;
        }
        // The old world goes first: its music holder must be gone before the new one is built.
        checker_.reset();
        world_.reset();
        // Loads take no time, a moment, or longer than the overlay's 3 s.
        static constexpr double kDelays[] = {0.0, 0.0, 0.0, 0.25, 1.0, 4.0};
        loadDelay = kDelays[random_.below(std::size(kDelays))];
        world_ = std::make_unique<World>(scenes_, WorldOptions{kStep, loadDelay});
        worldRecord_ = record_;
        world_->attach(worldRecord_);
        startRecord = record_;
        checker_ = std::make_unique<soak::SoakChecker>(*world_, loadDelay, content_);
        installHitTest(*world_);
        world_->trace().setSink([this](std::string_view line) { checker_->traceLine(line); });
        world_->onError = [this](const std::string& e) { fail("the app reported a fault: " + e); };
        world_->onInputError = [this](const InputEvent&, const std::string& e) { fail("an input missed: " + e); };
        script = "# littlelessons soak --seed " + std::to_string(seed_) + ": world " +
                 std::to_string(totals.restarts + 1) + ", background loads take " + seconds3(loadDelay) + " s\n";
        world_->loadSceneNow("Main Menu");
        step();
    }

    void fail(std::string why) {
        if (failure) return;
        failure = std::move(why);
        failedAt = world_->time();
    }

    // Runs one frame and its checks; a quit starts a new world.
    bool step() {
        world_->step();
        if (failure) return false;
        if (auto broken = checker_->afterStep()) {
            fail(*broken);
            return false;
        }
        if (world_->quitRequested()) startWorld();
        return !failure;
    }
    bool steps(int n) {
        for (int i = 0; i < n; ++i)
            if (!step() || world_->frame() == 0) return !failure;  // a new world ends the pause
        return true;
    }

    // Queues an input for the next frame and writes it to the script, timed half a frame early so
    // that the replay delivers it in the same frame.
    static InputEvent input(InputEvent::Kind kind, std::string target = {}, float x = 0.0f, float y = 0.0f) {
        InputEvent e;
        e.kind = kind;
        e.target = std::move(target);
        e.x = x;
        e.y = y;
        return e;
    }
    void queue(InputEvent e) {
        const double at = (static_cast<double>(world_->frame() + 1) - 0.5) * kStep;
        std::string line = "at " + seconds4(at) + " ";
        switch (e.kind) {
            case InputEvent::Kind::Tap: line += "tap " + e.target; break;
            case InputEvent::Kind::TapAt:
                line += "tap-at " + std::to_string(static_cast<int>(e.x)) + " " + std::to_string(static_cast<int>(e.y));
                break;
            case InputEvent::Kind::Back: line += "back"; break;
            case InputEvent::Kind::Drag:
                line += "drag " + std::to_string(static_cast<int>(e.x)) + " " + std::to_string(static_cast<int>(e.y));
                for (float v : e.path) line += " " + std::to_string(static_cast<int>(v));
                line += " " + seconds4(e.seconds);
                break;
            case InputEvent::Kind::Hold:
            case InputEvent::Kind::Release:
            case InputEvent::Kind::Move: break;  // the soak taps; the parent gate's hold is for people
        }
        script += line + "\n";
        e.origin = "soak input '" + line + "'";
        checker_->inputQueued();
        world_->queueInput(std::move(e));
    }

    std::vector<const Object*> buttons(bool acceptingOnly) const {
        std::vector<const Object*> found;
        for (const auto& root : world_->sceneRoots())
            forEachInTree(*root, [&](Object& o) {
                if (const Button* b = o.get<Button>(); b && (!acceptingOnly || b->acceptsTaps())) found.push_back(&o);
            });
        return found;
    }

    void tapButton() {
        // A scene about to be replaced may not have the object when the tap is delivered: tap a point.
        if (world_->loadPending()) {
            tapPoint();
            return;
        }
        std::vector<const Object*> pool = buttons(random_.chance(0.75));
        if (pool.empty()) pool = buttons(false);
        if (pool.empty()) return;
        ++totals.taps;
        queue(input(InputEvent::Kind::Tap, pool[random_.below(pool.size())]->path()));
    }

    void tapPoint() {
        ++totals.pointTaps;
        int x = random_.between(0, static_cast<int>(Stage::kWidth) - 1);
        int y = random_.between(0, static_cast<int>(Stage::kHeight) - 1);
        if (random_.chance(0.6)) {
            // Somewhere on a button's picture (it may be covered, hidden or ignore taps).
            DrawList list;
            buildDrawList(*world_, list);
            std::vector<const DrawItem*> onButtons;
            for (const DrawItem& item : list.items)
                if (item.object && item.object->get<Button>()) onButtons.push_back(&item);
            if (!onButtons.empty()) {
                const DrawItem& item = *onButtons[random_.below(onButtons.size())];
                const float lx = static_cast<float>((random_.unit() - 0.5) * 0.9) * item.look.width;
                const float ly = static_cast<float>((random_.unit() - 0.5) * 0.9) * item.look.height;
                x = static_cast<int>(std::lround(item.world.mapX(lx, ly)));
                y = static_cast<int>(std::lround(item.world.mapY(lx, ly)));
                x = std::clamp(x, 0, static_cast<int>(Stage::kWidth) - 1);
                y = std::clamp(y, 0, static_cast<int>(Stage::kHeight) - 1);
            }
        }
        queue(input(InputEvent::Kind::TapAt, {}, static_cast<float>(x), static_cast<float>(y)));
    }

    void doubleTap() {
        if (world_->loadPending()) {
            tapPoint();
            return;
        }
        const std::vector<const Object*> pool = buttons(true);
        if (pool.empty()) return;
        DrawList list;
        buildDrawList(*world_, list);
        const std::optional<StageBox> box = pictureBounds(list, *pool[random_.below(pool.size())]);
        if (!box) return;
        ++totals.doubleTaps;
        const float x = std::round((box->left + box->right) / 2), y = std::round((box->top + box->bottom) / 2);
        checker_->doubleTapFirstQueued();
        queue(input(InputEvent::Kind::TapAt, {}, x, y));
        if (!step()) return;
        // The second tap 30 to 300 ms after the first (2 to 18 frames), with nothing else between.
        const int apart = random_.between(2, 18);
        if (!steps(apart - 1) || world_->frame() == 0) return;
        checker_->doubleTapSecondQueued();
        queue(input(InputEvent::Kind::TapAt, {}, x, y));
    }

    // A finger dragged on the tracing board: along the stroke due, more or less, or anywhere on it.
    void dragOnBoard(const TraceIt& t) {
        ++totals.drags;
        const int n = random_.between(2, 6);
        std::vector<float> points;
        const TraceGlyph* glyph = t.currentGlyph();
        const bool along = glyph && random_.chance(0.5);
        for (int i = 0; i < n; ++i) {
            float x = 0.0f, y = 0.0f;
            if (along) {
                const auto& stroke = glyph->strokes()[std::min(t.stroke(), glyph->strokes().size() - 1)];
                const TracePoint p =
                    pointAlong(stroke, polylineLength(stroke) * static_cast<float>(i) / static_cast<float>(n - 1));
                x = p.x + static_cast<float>(random_.between(-60, 60));
                y = p.y + static_cast<float>(random_.between(-60, 60));
            } else {
                x = static_cast<float>(random_.between(240, 1040));
                y = static_cast<float>(random_.between(140, 700));
            }
            points.push_back(std::round(x));
            points.push_back(std::round(y));
        }
        InputEvent e = input(InputEvent::Kind::Drag, {}, points[0], points[1]);
        e.path.assign(points.begin() + 2, points.end());
        e.seconds = random_.between(2, 200) / 100.0;
        const int frames = static_cast<int>(e.seconds / kStep) + 2;
        queue(std::move(e));
        steps(frames);
    }

    void back() {
        ++totals.backs;
        queue(input(InputEvent::Kind::Back));
    }

    void pause() {
        ++totals.pauses;
        const double r = random_.unit();
        const double seconds = r < 0.55   ? random_.between(1, 30) * kStep
                               : r < 0.85 ? 0.5 + 7.5 * random_.unit()
                               : r < 0.97 ? 8.0 + 52.0 * random_.unit()
                                          : 60.0 + 340.0 * random_.unit();
        steps(std::max(1, static_cast<int>(seconds / kStep)));
    }

    // A close-up that has waited through a long quiet is ended with its own button.
    void probeZoomOut() {
        queue(input(InputEvent::Kind::Tap, checker_->zoomOutButton()->path()));
        checker_->expectOverviewWithin(10.0);
        steps(static_cast<int>(12.0 / kStep));
    }

    // A round that has waited through a long quiet is ended with Stop.
    void probeStop() {
        queue(input(InputEvent::Kind::Tap, checker_->stopButton()->path()));
        checker_->expectOverviewWithin(10.0);
        steps(static_cast<int>(12.0 / kStep));
    }

    // How the soak plays the round under way: as a child who mostly knows the answers, as one who
    // has stopped, or as one who taps only what the round has faded. Drawn when a round begins.
    enum class RoundStyle { Answers, Silent, FadedOnly };

    // A round of the silent or the faded style: returns false for the others.
    bool playRoundStyle() {
        const soak::RoundWatch& watch = checker_->rounds();
        totals.mostHearings = std::max(totals.mostHearings, watch.mostHearings());
        const FindIt* game = checker_->game();
        if (!game || !game->inRound()) return false;
        if (styleGame_.get() != game || game->roundsBegun() != roundSeen_ || !roundStyle_) {
            styleGame_ = game;
            roundSeen_ = game->roundsBegun();
            const double r = random_.unit();
            roundStyle_ = r < 0.15 ? RoundStyle::Silent : r < 0.3 ? RoundStyle::FadedOnly : RoundStyle::Answers;
            if (roundStyle_ == RoundStyle::Silent) ++totals.silentRounds;
            if (roundStyle_ == RoundStyle::FadedOnly) ++totals.fadedRounds;
        }
        if (roundStyle_ == RoundStyle::Answers) return false;
        if (roundStyle_ == RoundStyle::FadedOnly && !world_->loadPending()) {
            std::vector<const Object*> faded;
            for (const Object* o : buttons(false))
                if (o->get<Letterscript>() && !game->offers(*o)) faded.push_back(o);
            if (!faded.empty()) {
                ++totals.taps;
                queue(input(InputEvent::Kind::Tap, faded[random_.below(faded.size())]->path()));
            }
        }
        // A second or up to ten between taps; the round's own clock (RoundWatch) holds it to its end.
        steps(roundStyle_ == RoundStyle::Silent ? static_cast<int>(1.0 / kStep) : random_.between(60, 600));
        return true;
    }

    void playEvent() {
        if (playRoundStyle()) return;
        if (checker_->inLesson() && checker_->quietSeconds() >= soak::SoakChecker::kQuietSeconds &&
            checker_->closeUpWaiting()) {
            probeZoomOut();
            return;
        }
        // (Not when a scene replacement is pending: the item would be gone when the tap arrives.)
        if (const Object* asked = world_->loadPending() ? nullptr : checker_->roundWaitingFor()) {
            if (checker_->quietSeconds() >= soak::SoakChecker::kQuietSeconds) {
                probeStop();
                return;
            }
            // A child who mostly knows the answer, so that rounds also reach their end.
            if (random_.chance(0.85)) {
                ++totals.taps;
                queue(input(InputEvent::Kind::Tap, asked->path()));
                steps(random_.between(1, 20));
                return;
            }
        } else if (checker_->inRound() && random_.chance(0.8)) {
            // ... and mostly listens to the question and the cheer.
            steps(random_.between(5, 40));
            return;
        }
        // Trace it: mostly a finger on the board while it is open; the pencil, sometimes, when it shows.
        if (const TraceIt* t = world_->loadPending() ? nullptr : checker_->tracing()) {
            if (t->phase() == TraceIt::Phase::Tracing && random_.chance(0.7)) {
                dragOnBoard(*t);
                return;
            }
            if (!t->open() && t->pencilShown() && random_.chance(0.3)) {
                ++totals.taps;
                queue(input(InputEvent::Kind::Tap, "Lesson/Level/Canvas/Pencil"));
                step();
                return;
            }
        }
        const std::uint64_t r = random_.below(100);
        if (r < 38) {
            tapButton();
        } else if (r < 52) {
            tapPoint();
        } else if (r < 58) {
            ++totals.bursts;
            // The back key goes last: a second press in one frame would hold the inputs after it
            // for the next frame, which may show another scene.
            const int n = random_.between(2, 4);
            bool withBack = false;
            for (int i = 0; i < n; ++i) {
                const std::uint64_t k = random_.below(10);
                if (k < 6)
                    tapButton();
                else if (k < 9)
                    tapPoint();
                else
                    withBack = !checker_->inMenu();
            }
            if (withBack) back();
        } else if (r < 63) {
            doubleTap();
        } else if (r < 68) {
            // In the menu the back key quits: pressed there one time in five.
            if (checker_->inMenu() && !random_.chance(0.2))
                tapButton();
            else
                back();
        } else {
            pause();
            return;
        }
        step();
    }

    ContentScenes& scenes_;
    const soak::SoakContent& content_;
    std::uint64_t seed_;
    std::uint64_t events_;
    Random random_;
    Ref<const FindIt> styleGame_;  // the game and its count of rounds begun when the style was drawn
    int roundSeen_ = 0;
    std::optional<RoundStyle> roundStyle_;
    Settings record_;       // what the app saved when its last world ended
    Settings worldRecord_;  // the record the current world keeps (declared first: it outlives the world)
    std::unique_ptr<World> world_;
    std::unique_ptr<soak::SoakChecker> checker_;
};

std::optional<std::uint64_t> wholeNumber(const std::string& text, std::uint64_t max) {
    std::uint64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value > max) return std::nullopt;
    return value;
}

}  // namespace

int runSoak(const Flags& flags, std::ostream& out, std::ostream& err) {
    std::uint64_t seed = 1, runs = 1, events = 2000;
    const std::tuple<const char*, std::uint64_t*, std::uint64_t> numbers[] = {
        {"--seed", &seed, ~std::uint64_t{0}}, {"--runs", &runs, 1'000'000}, {"--events", &events, kMaxEvents}};
    for (auto [name, target, max] : numbers) {
        auto v = flags.get(name);
        if (!v) continue;
        auto value = wholeNumber(*v, max);
        if (!value)
            return usageError(
                flags, std::string(name) + ": '" + *v + "' is not a whole number up to " + std::to_string(max), err);
        *target = *value;
    }
    if (runs == 0) return usageError(flags, "--runs must be at least 1", err);
    const std::filesystem::path content = contentDir(flags);

    const ComponentRegistry registry = makeStandardRegistry();
    ContentScenes scenes(content, registry);
    for (const std::string& e : scenes.errors()) {
        err << e << '\n';
        return kExitContent;
    }
    soak::SoakContent known{scenes.sceneNames(), std::nullopt};
    Diagnostics tableFaults;
    known.lessons = readLessonTable(content, tableFaults);
    for (const std::string& e : tableFaults.lines()) {
        err << e << '\n';
        return kExitContent;
    }

    const auto wallStart = std::chrono::steady_clock::now();
    Totals all;
    for (std::uint64_t i = 0; i < runs; ++i) {
        const std::uint64_t s = seed + i;
        SoakRun run(scenes, known, s, events);
        const bool ok = run.run();
        const Totals& t = run.totals;
        all.events += t.events;
        all.taps += t.taps;
        all.pointTaps += t.pointTaps;
        all.drags += t.drags;
        all.bursts += t.bursts;
        all.doubleTaps += t.doubleTaps;
        all.backs += t.backs;
        all.pauses += t.pauses;
        all.restarts += t.restarts;
        all.silentRounds += t.silentRounds;
        all.fadedRounds += t.fadedRounds;
        all.mostHearings = std::max(all.mostHearings, t.mostHearings);
        all.add(t.checks);
        all.simulatedSeconds += t.simulatedSeconds;
        if (ok) continue;

        const std::string file = flags.get("--out").value_or("soak-seed-" + std::to_string(s) + ".txt");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << run.script;
        std::string settingsOption;
        if (run.startRecord != Settings{}) {
            const std::string record = std::filesystem::path(file).replace_extension(".settings.json").string();
            std::ofstream(record, std::ios::binary | std::ios::trunc) << writeSettings(run.startRecord);
            settingsOption = " --settings " + record;
        }
        err << "littlelessons soak: seed " << s << ": invariant broken in frame "
            << static_cast<long long>(std::llround(run.failedAt / kStep)) << " (t = " << seconds3(run.failedAt)
            << " s) after " << t.events << " events:\n  " << *run.failure << "\n"
            << "The input of this world is in " << file << "; replay it with\n"
            << "  littlelessons simulate --content " << content.string() << " --load-delay "
            << exactSeconds(run.loadDelay) << settingsOption << " --until " << exactSeconds(run.failedAt)
            << " --script " << file << " --pretty\n";
        out << run.script;
        return kExitContent;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const soak::SoakStats& c = all.checks;
    out << "soak: " << runs << (runs == 1 ? " seed" : " seeds") << " from " << seed << ", " << all.events
        << " events: " << all.taps << " button taps, " << all.pointTaps << " point taps, " << all.drags << " drags, "
        << all.bursts << " bursts, " << all.doubleTaps << " double taps (" << c.doubleTaps << " taken), " << all.backs
        << " back presses, " << all.pauses << " pauses, " << c.zoomOutProbes << " zoom-out probes\n"
        << "  " << c.frames << " frames = " << seconds3(all.simulatedSeconds / 3600.0) << " simulated hours, "
        << all.restarts << " restarts after quitting, " << c.scenes << " scenes, " << c.acceptedTaps
        << " taps accepted, " << c.refusedTaps << " ignored\n"
        << "  " << c.closeUps << " close-ups and " << c.singAlongs << " whole sing-alongs ended, " << c.rounds
        << " rounds of the game begun (" << c.countRounds << " Count it, " << c.matchRounds << " Match it) and "
        << c.roundsFinished << " played to their end; " << all.silentRounds << " left without a tap and "
        << all.fadedRounds << " with taps on faded items only, " << c.roundsEndedQuietly
        << " ended quietly; a question asked at most " << all.mostHearings << " times\n"
        << "  wall time " << seconds3(wall) << " s; every invariant held\n";
    return kExitOk;
}

}  // namespace ll::cli

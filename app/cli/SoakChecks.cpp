// The invariants that the soak checks after every frame. They follow from the lesson logic as built
// (with the decided behaviour: Stop clears the cue keys, a lesson puts the music back to full volume
// when its scene ends) and hold whatever the child taps, in any order, several taps a frame:
//
// The app
//   W1  The current scene is one of the content's; a lesson of the lessons table holds a lesson
//       controller of its kind, a scene that holds one is in the table (when the content has one),
//       the menu holds none.
//   W2  Exactly one background-music holder exists, kept across loads, and it is the class-wide
//       instance; its music is enabled and playing, at volume 1 or 0.1.
//   W3  The app quits only in a frame in which the back key went down in the menu.
//   W4  When the app ends (it quits, or the soak's events are spent), the settings record it would
//       save reads back whole and equal to what the core holds; the next start reads that record.
// Navigation
//   N1  The back key in a lesson asks for "Main Menu" at once in that frame; the menu is current the
//       frame after. The back key in the menu quits in that frame.
//   N2  Every load asked for becomes current: a load at once the next frame, a background load by
//       its delay plus a few frames (one replacement per frame).
//   N3  In the menu the music is at full volume and no other sound plays; the overlay's two images
//       are shown together, and only within 3 s of the menu's start or of a lesson button's press.
// A lesson (idle: no poll group runs; the close-up counts from the tap on its item)
//   L1  Play and Stop are never both shown.
//   L2  Idle is the overview: Play accepts taps, Stop and the zoom-out button are hidden and ignore
//       taps, every selection button and the Back button are enabled.
//   L3  While a flow runs, no selection button and not the Back button is enabled, Play ignores taps.
//   L4  Stop accepts taps exactly while the sing-along runs.
//   L5  The zoom-out button accepts taps only in a close-up that waits for it: no sing-along, the
//       item past its zoom-in's end cue, and in Numbers the example sequence over (every example
//       shown, the number's voice cue fired).
//   L6  The number examples run only inside a close-up, their index below their count; both
//       iterators stay within their lists.
//   L7  The music is at 0.1 exactly while the sing-along runs or a close-up is past its zoom-in's end
//       cue and not yet zooming out (a frame's margin around the cue).
//   L8  Only the current item's sounds play, and only while a flow runs: its song in the sing-along,
//       its other sounds in a close-up; at the overview nothing but the music plays.
// The game (in a lesson that has it; a round counts from the game button's tap to its end)
//   G1  During a round Play and the game button ignore taps; Stop and Back accept them, the speaker
//       exactly while the question waits for an answer and may still be asked again; every selection button answers the round;
//       the music is at 0.1.
//   G2  At most one sound of the round plays at a time, only during a round, and no other sound of
//       the scene but the music plays then.
//   G3  The score never exceeds the questions asked, nor these the round's questions (at most five,
//       at most the items).
//   G4  Stop tapped in a round ends that round in that frame (a tap on the game button after it in
//       the same frame begins the next one); at the overview the speaker and the stars are hidden,
//       the game button accepts taps and no selection button answers a round (L2).
//   G5-G8 (SoakRounds.h) A round ends within its bound after its last tap; no question is asked
//       more than four times; a faded item never counts; a count never passes its group's objects.
// Trace it (ABC, Numbers; the board counts from the pencil's tap to its close)
//   T1  Nothing is painted off its path: every painted dot belongs to a stroke filled or to the
//       stroke due, no farther along it than its paint has come.
//   T2  The way out always works: the board is open only while the close-up it opened on waits for
//       its zoom-out button (which accepts taps then); Home may be on meanwhile (it leaves at once).
// No stuck state
//   S1  A flow that does not wait for the child changes its progress (flags, iterators, current item,
//       its state, its playing sounds) at least every 40 s.
//   S2  After 40 s without input a lesson is at its overview, in a close-up whose zoom-out button
//       accepts taps, in a round waiting for an answer (or ending quietly), or singing; after the longest sing-along of
//       the scene it no longer sings.
//   S3  The soak then taps a waiting close-up's zoom-out button, or a waiting round's Stop: the
//       overview is back within 10 s.
// A small child's double tap (two taps at one point within 300 ms, nothing else between)
//   D1  In a lesson, when a button took the first tap, no button takes the second (no control
//       shows where a finger has just tapped another; the tracing board's card, which does
//       nothing with a tap, may take both); in the menu the second asks for no scene
//       (the first press of a lesson button wins).
//   D2  The second tap leaves what the first did: after Play the sing-along runs, after Stop it
//       does not, after the zoom-out button no close-up waits for it, after an item its close-up
//       runs, after Home the menu is current.
//
// Not invariants: two lesson buttons pressed in the menu load both lessons, the later replacing the
// earlier (there is no guard against a second press); a background load that arrives after the
// child went back replaces the menu.

#include "SoakChecks.h"

#include <algorithm>
#include <cmath>

#include "game/FindItButton.h"
#include "game/FindItSpeaker.h"
#include "game/FindItStars.h"
#include "game/TraceIt.h"
#include "json/StrictJson.h"
#include "navigation/ABClevel.h"
#include "navigation/LessonLauncher.h"
#include "navigation/Numbers.h"
#include "navigation/Shapes.h"
#include "navigation/colors.h"
#include "scene/BGAudio.h"
#include "scene/Roles.h"

namespace ll::soak {

namespace {

constexpr std::string_view kMenu = "Main Menu";
constexpr double kOverlaySeconds = 3.0;
constexpr double kProgressSeconds = 40.0;
constexpr float kLow = 0.1f;
constexpr float kHigh = 1.0f;

template <class T>
T* findInScene(const World& world) {
    for (const auto& root : world.sceneRoots())
        if (T* t = root->findInSubtree<T>()) return t;
    return nullptr;
}

bool hasLauncher(const Object& o) {
    return o.get<ABClevel>() || o.get<Numbers>() || o.get<Shapes>() || o.get<colors>() || o.get<LessonLauncher>();
}

bool scaleIsZero(const Object& o) {
    const Vec3 s = worldScale(o);
    return s.x == 0.0f || s.y == 0.0f || s.z == 0.0f;
}

// Shown: active, with a non-zero world scale and its image (if any) enabled.
bool shown(const Object* o) {
    if (!o || !o->activeInHierarchy() || scaleIsZero(*o)) return false;
    const Image* image = o->get<Image>();
    return !image || image->enabled();
}

bool accepts(const Object* o) {
    const Button* b = o ? o->get<Button>() : nullptr;
    return b && b->acceptsTaps();
}

bool enabledButton(const Object* o) {
    const Button* b = o ? o->get<Button>() : nullptr;
    return b && b->enabled();
}

bool isWithin(const Object& o, const Object& ancestor) {
    for (const Object* a = &o; a; a = a->parent())
        if (a == &ancestor) return true;
    return false;
}

LessonNow readController(const LessonView& c) {
    const LessonRunState run = c.runState();
    LessonNow now;
    now.song = run.singAlong;
    now.closeUp = run.closeUp;
    now.dots = run.examples;
    now.songIterator = run.songIterator;
    now.exampleIterator = run.exampleIterator;
    now.exampleCount = run.exampleCount;
    now.numberCueFired = run.numberVoiceEnded;
    now.current = run.current;
    now.items = &c.items();
    now.selection = &c.selectionButtons();
    now.zoomInState = c.zoomInState();
    now.zoomOutState = c.zoomOutState();
    return now;
}

std::string fmt(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", t);
    return buf;
}

std::string describe(const LessonNow& now) {
    std::string s = "flags song=" + std::to_string(now.song) + " close-up=" + std::to_string(now.closeUp);
    if (now.dots) s += " examples=1";
    s += ", sing-along item " + std::to_string(now.songIterator);
    if (now.exampleCount)
        s += ", example " + std::to_string(now.exampleIterator) + "/" + std::to_string(now.exampleCount);
    if (now.round)
        s += ", round question " + std::to_string(now.asked) + "/" + std::to_string(now.questions) + " score " +
             std::to_string(now.score) + " phase " + std::to_string(static_cast<int>(now.phase));
    s += ", current item " + (now.current ? "'" + now.current->object().path() + "'" : std::string("none"));
    if (now.current)
        if (const Animator* a = now.current->object().get<Animator>())
            s += " in \"" + a->currentState().name + "\" at " + fmt(a->normalizedTime());
    return s;
}

}  // namespace

SoakChecker::SoakChecker(World& world, double loadDelay, const SoakContent& content)
    : world_(world), content_(content), loadDelay_(loadDelay), rounds_(world) {}

bool SoakChecker::inMenu() const { return world_.sceneName() == kMenu; }

void SoakChecker::traceLine(std::string_view line) {
    rounds_.traceLine(line);
    recent_.emplace_back(line);
    if (recent_.size() > 24) recent_.pop_front();
    auto is = [&](std::string_view ev) {
        return line.find("\"ev\":\"" + std::string(ev) + "\"") != std::string_view::npos;
    };
    const bool tap = is("tap"), scene = is("scene"), load = is("load");
    if (is("back")) frameBack_ = true;
    if (is("quit")) frameQuit_ = true;
    if (!tap && !scene && !load) return;
    JsonDocument doc;
    parseStrictJson(line, doc);  // the core writes every trace line
    const JsonValue& j = doc.root();
    const double t = j["t"].get<double>();
    if (scene) {
        ++sceneGeneration_;
        ++stats_.scenes;
        frameScenes_.push_back(j["name"].get<std::string>());
        sceneStartTime_ = world_.time();
    } else if (load) {
        const std::string name = j["name"].get<std::string>();
        if (double_.phase == DoubleTap::Phase::Second) double_.secondLoad = true;
        if (j["mode"].text() == "now") {
            if (name == kMenu) frameMenuLoadNow_ = true;
            deadlines_.push_back({name, world_.time() + world_.options().step, "asked at once at " + fmt(t)});
        } else {
            // Ready at its delay; a load at once goes first, and one scene is replaced per frame.
            deadlines_.push_back(
                {name, world_.time() + loadDelay_ + 8 * world_.options().step, "asked in the background at " + fmt(t)});
        }
    } else {
        const bool ok = j["ok"].get<bool>();
        ++(ok ? stats_.acceptedTaps : stats_.refusedTaps);
        // (The scene's objects as last scanned, unless a new scene has come since.)
        if (ok && scannedGeneration_ == sceneGeneration_ && lesson_.game && lesson_.game->inRound() && lesson_.stop &&
            j["obj"].get<std::string>() == lesson_.stop->path())
            frameStoppedRound_ = lesson_.game->roundsBegun();
        if (double_.phase == DoubleTap::Phase::First && ok) {
            double_.firstAccepted = true;
            double_.firstObject = j["obj"].get<std::string>();
        } else if (double_.phase == DoubleTap::Phase::Second && ok) {
            double_.secondAccepted = true;
            double_.secondObject = j["obj"].get<std::string>();
        }
        if (ok && inMenu())
            if (const Object* o = world_.findObject(j["obj"].get<std::string>()); o && hasLauncher(*o))
                lastOverlayShowTime_ = world_.time();
    }
}

void SoakChecker::rescan() {
    scannedGeneration_ = sceneGeneration_;
    lesson_ = {};
    menu_ = {};
    sounds_.clear();
    sceneHolders_ = 0;
    for (const auto& root : world_.sceneRoots())
        forEachInTree(*root, [&](Object& o) {
            if (AudioSource* s = o.get<AudioSource>()) sounds_.emplace_back(s);
            if (o.get<BGAudio>()) ++sceneHolders_;
        });
    previousValid_ = false;
    overviewBy_.reset();
    rounds_.rescan(nullptr, nullptr);
    progressSince_ = world_.time();
    if (inMenu()) {
        menu_.present = true;
        if (const Loadingscript* l = findInScene<Loadingscript>(world_)) menu_.overlay = l->object().get<Image>();
        if (const fillscript* f = findInScene<fillscript>(world_)) menu_.overlayFill = f->object().get<Image>();
        return;
    }
    for (const auto& root : world_.sceneRoots())
        if (!lesson_.controller) lesson_.controller = LessonView::findBelow(*root);
    if (!lesson_.controller) return;
    auto object = [&](auto* role) { return role ? &role->object() : nullptr; };
    lesson_.play = object(findInScene<PlayButtonScript>(world_));
    lesson_.stop = object(findInScene<StopButtonScript>(world_));
    lesson_.zoomOut = object(findInScene<ZoomOut5050Script>(world_));
    lesson_.game = findInScene<FindIt>(world_);
    lesson_.trace = findInScene<TraceIt>(world_);
    lesson_.gameButton = object(findInScene<FindItButton>(world_));
    lesson_.speaker = object(findInScene<FindItSpeaker>(world_));
    rounds_.rescan(lesson_.game, lesson_.controller);
    for (const auto& root : world_.sceneRoots())
        forEachInTree(*root, [&](Object& o) {
            if (!lesson_.back && hasLauncher(o)) lesson_.back = &o;
        });
    // The longest a sing-along can take: every item zooms in, sings its whole song and zooms out.
    const LessonNow now = readLesson();
    double bound = 10.0;
    for (const Ref<Letterscript>& item : *now.items) {
        const Letterscript* l = item.get();
        if (!l) continue;
        if (const Animator* a = l->object().get<Animator>())
            for (std::string_view state : {"ZoomInMiddle", "ZoomOutMiddle"})
                if (int i = a->controller().findState(state); i >= 0) bound += a->controller().states[i].length;
        if (const AudioSource* song = l->SongAudio.get()) bound += song->clipLength();
        bound += 1.0;
    }
    lesson_.singAlongBound = bound;
}

LessonNow SoakChecker::readLesson() const {
    LessonNow now;
    if (lesson_.controller) now = readController(*lesson_.controller);
    if (const FindIt* game = lesson_.game) {
        now.round = game->inRound();
        now.phase = game->phase();
        now.questions = game->questions();
        now.asked = game->asked();
        now.score = game->score();
        now.roundsBegun = game->roundsBegun();
        now.kind = game->kind();
        now.hearings = game->hearings();
    }
    return now;
}

const Object* SoakChecker::roundWaitingFor() const {
    const FindIt* game = inLesson() ? lesson_.game : nullptr;
    if (game && game->phase() == FindIt::Phase::Counting) return game->nextToCount();
    return game && game->phase() == FindIt::Phase::Waiting ? game->askedItem() : nullptr;
}

bool SoakChecker::closeUpWaiting() const {
    if (!inLesson()) return false;
    const LessonNow now = readLesson();
    return now.closeUp && !now.song && !now.dots && accepts(lesson_.zoomOut);
}

bool SoakChecker::idleOverview() const { return inLesson() && readLesson().idle(); }

void SoakChecker::doubleTapFirstQueued() {
    double_ = {};
    double_.phase = DoubleTap::Phase::First;
    double_.scene = world_.sceneName();
    double_.firstAt = world_.nextFrameTime();
}

void SoakChecker::doubleTapSecondQueued() {
    if (double_.phase == DoubleTap::Phase::Between) double_.phase = DoubleTap::Phase::Second;
}

std::optional<std::string> SoakChecker::checkDoubleTap() {
    using Phase = DoubleTap::Phase;
    if (double_.phase == Phase::First) {
        double_.phase = double_.firstAccepted ? Phase::Between : Phase::None;
        if (double_.firstAccepted) ++stats_.doubleTaps;
        // Home's scene is gone by the second tap: what the first tap reached is noted now.
        if (const Object* o = double_.firstAccepted ? world_.findObject(double_.firstObject) : nullptr)
            double_.firstWasHome = inLesson() && hasLauncher(*o);
        return std::nullopt;
    }
    if (double_.phase != Phase::Second) return std::nullopt;
    const DoubleTap d = double_;
    double_ = {};
    const std::string first = "'" + d.firstObject + "'";
    const std::string apart = fmt(world_.time() - d.firstAt) + " s apart";
    if (d.scene == kMenu) {
        if (d.secondLoad)
            return "D1: a double tap on " + first + " in the menu asked for a scene twice (" + apart + ")";
        return std::nullopt;
    }
    // The tracing board's card does nothing with a tap (it keeps taps off the lesson below): a
    // double tap on it changes nothing.
    const Object* firstTapped = world_.findObject(d.firstObject);
    const bool onBoard = firstTapped && d.secondObject == d.firstObject && firstTapped->parent() &&
                         firstTapped->parent()->get<TraceItBoard>();
    if (d.secondAccepted && world_.sceneName() == d.scene && !onBoard)
        return "D1: the second tap of a double tap on " + first + " reached '" + d.secondObject + "' (" + apart + ")";
    if (d.firstWasHome) {
        if (!inMenu()) return "D2: a double tap on Home left '" + world_.sceneName() + "' current (" + apart + ")";
        return std::nullopt;
    }
    const Object* firstObject = world_.sceneName() == d.scene ? world_.findObject(d.firstObject) : nullptr;
    if (!inLesson() || world_.sceneName() != d.scene) return std::nullopt;
    const LessonNow now = readLesson();
    const auto where = [&] { return " (" + apart + "; " + describe(now) + ")"; };
    if (firstObject == lesson_.play && !now.song) return "D2: a double tap on Play stopped its sing-along" + where();
    if (firstObject == lesson_.stop && (now.song || now.round))
        return "D2: a double tap on Stop left a sing-along or a round running" + where();
    if (firstObject && firstObject == lesson_.gameButton && !now.round)
        return "D2: a double tap on the game button left no round running" + where();
    if (firstObject == lesson_.zoomOut && (now.song || accepts(lesson_.zoomOut)))
        return "D2: a double tap on the zoom-out button left a close-up waiting for it" + where();
    // In a round an item answers; D1 holds that the second tap reaches no button.
    if (firstObject && firstObject->get<Letterscript>() && !now.round &&
        (!now.closeUp || !now.current || &now.current->object() != firstObject))
        return "D2: a double tap on the item " + first + " did not keep its close-up" + where();
    return std::nullopt;
}

void SoakChecker::expectOverviewWithin(double seconds) {
    overviewBy_ = world_.time() + seconds;
    ++stats_.zoomOutProbes;
}

std::optional<std::string> SoakChecker::afterStep() {
    ++stats_.frames;
    if (scannedGeneration_ != sceneGeneration_) rescan();
    std::optional<std::string> fault;
    if (world_.quitRequested()) {
        // The app ended in this frame, before the rest of the frame ran: only the quit itself is
        // checked, since a running app's invariants (one music holder, ...) need the whole frame.
        if (!(frameBack_ && inMenu())) fault = "W3: the app quit without the back key in the menu";
        frameBack_ = frameQuit_ = frameMenuLoadNow_ = false;
        frameScenes_.clear();
        return fault;
    }
    fault = checkWorld();
    if (!fault) fault = checkNavigation();
    if (!fault) fault = checkDoubleTap();
    if (!fault && menu_.present) fault = checkMenu();
    if (!fault && inLesson()) {
        const LessonNow now = readLesson();
        fault = checkLesson(now);
        if (!fault) fault = checkLiveness(now);
        if (!fault) fault = rounds_.afterStep();
        countFlows(now);
    }
    frameBack_ = frameQuit_ = frameMenuLoadNow_ = false;
    frameStoppedRound_.reset();
    frameScenes_.clear();
    return fault;
}

std::optional<std::string> SoakChecker::checkWorld() {
    const std::string& name = world_.sceneName();
    const std::vector<std::string>& scenes = content_.scenes;
    if (std::find(scenes.begin(), scenes.end(), name) == scenes.end())
        return "W1: the current scene '" + name + "' is not one of the content's";
    if (const std::optional<LessonTable>& table = content_.lessons) {
        if (const LessonEntry* lesson = table->byScene(name)) {
            if (!lesson_.controller || lesson_.controller->kind() != lesson->kind)
                return "W1: '" + name + "' has no lesson controller of its kind (" +
                       std::string(lessonKindName(lesson->kind)) + ")";
        } else if (lesson_.controller) {
            return "W1: '" + name + "' holds a lesson controller but is not in the lessons table";
        }
    }
    if (name == kMenu && lesson_.controller) return "W1: the menu holds a lesson controller";

    // A later copy of the holder destroys itself in the frame that builds it, before this check.
    int holders = sceneHolders_;
    const BGAudio* kept = nullptr;
    for (const auto& r : world_.keptRoots())
        forEachInTree(*r, [&](Object& o) {
            if (const BGAudio* h = o.get<BGAudio>()) {
                ++holders;
                kept = h;
            }
        });
    if (holders != 1 || !kept) return "W2: " + std::to_string(holders) + " background-music holders exist";
    if (BGAudio::Instance() != kept) return "W2: the kept music holder is not the class-wide instance";
    const AudioSource* music = kept->object().get<AudioSource>();
    if (!music || !music->enabled() || !music->isPlaying()) return "W2: the background music does not play";
    if (music->volume() != kLow && music->volume() != kHigh)
        return "W2: the music's volume is " + Trace::number(music->volume());
    if (frameQuit_ && !(frameBack_ && inMenu())) return "W3: the app quit without the back key in the menu";
    return std::nullopt;
}

std::optional<std::string> SoakChecker::checkNavigation() {
    if (frameBack_ && inLesson() && !frameMenuLoadNow_)
        return "N1: the back key in '" + world_.sceneName() + "' did not ask for \"Main Menu\" at once";
    if (frameBack_ && inMenu() && !frameQuit_) return "N1: the back key in the menu did not quit";
    for (auto it = deadlines_.begin(); it != deadlines_.end();) {
        if (std::find(frameScenes_.begin(), frameScenes_.end(), it->scene) != frameScenes_.end()) {
            it = deadlines_.erase(it);
            continue;
        }
        if (world_.time() > it->by + kTimeEpsilon)
            return "N2: the scene '" + it->scene + "' (" + it->why + ") is not current by " + fmt(it->by);
        ++it;
    }
    return std::nullopt;
}

std::optional<std::string> SoakChecker::checkMenu() {
    if (const BGAudio* h = BGAudio::Instance())
        if (const AudioSource* music = h->object().get<AudioSource>(); music && music->volume() != kHigh)
            return "N3: the music is at " + Trace::number(music->volume()) + " in the menu";
    for (const Ref<AudioSource>& s : sounds_)
        if (s && s->isPlaying()) return "N3: '" + s->object().path() + "' plays in the menu";
    const bool a = menu_.overlay && menu_.overlay->enabled();
    const bool b = menu_.overlayFill && menu_.overlayFill->enabled();
    if (a != b) return "N3: one image of the loading overlay is shown without the other";
    const double t = world_.time() + kTimeEpsilon;
    if (a && t >= sceneStartTime_ + kOverlaySeconds && t >= lastOverlayShowTime_ + kOverlaySeconds)
        return "N3: the loading overlay is still shown 3 s after the menu started and after the last lesson button";
    return std::nullopt;
}

std::optional<std::string> SoakChecker::checkTracing() const {
    const TraceIt* t = lesson_.trace;
    if (!t || !t->open()) return std::nullopt;
    std::optional<std::string> fault;
    t->forEachPaintedDot([&](TracePoint at, std::size_t stroke, float along) {
        if (fault) return;
        if (stroke > t->stroke() || (stroke == t->stroke() && along > t->painted() + 0.01f))
            fault = "T1: a dot at (" + Trace::number(at.x) + ", " + Trace::number(at.y) + ") of stroke " +
                    std::to_string(stroke + 1) + " is painted beyond the paint of stroke " +
                    std::to_string(t->stroke() + 1) + " (" + Trace::number(t->painted()) + " along it)";
    });
    if (fault) return fault;
    if (!accepts(lesson_.zoomOut))
        return "T2: the tracing board is open while the zoom-out button ignores taps (on " +
               (t->item() ? t->item()->path() : std::string("no item")) + ")";
    return std::nullopt;
}

std::optional<std::string> SoakChecker::checkLesson(const LessonNow& now) {
    const LessonScene& s = lesson_;
    // Built only for a report: it formats the whole state.
    const auto where = [&] { return " (" + describe(now) + ")"; };
    if (auto fault = checkTracing()) return fault;
    if (shown(s.play) && shown(s.stop)) return "L1: Play and Stop are both shown" + where();
    int enabledSelection = 0;
    for (const Ref<Button>& b : *now.selection)
        if (const Button* button = b.get(); button && button->enabled()) ++enabledSelection;
    const int selectionCount = static_cast<int>(now.selection->size());
    if (now.idle()) {
        if (!accepts(s.play)) return "L2: at the overview Play ignores taps" + where();
        if (shown(s.stop) || accepts(s.stop)) return "L2: at the overview Stop is shown" + where();
        if (accepts(s.zoomOut) || (s.zoomOut && !scaleIsZero(*s.zoomOut)))
            return "L2: at the overview the zoom-out button is shown" + where();
        if (enabledSelection != selectionCount)
            return "L2: at the overview " + std::to_string(selectionCount - enabledSelection) + " of " +
                   std::to_string(selectionCount) + " selection buttons are disabled" + where();
        if (!enabledButton(s.back)) return "L2: at the overview the Back button is disabled" + where();
        if (s.game) {
            if (shown(s.speaker) || accepts(s.speaker)) return "G4: at the overview the speaker is shown" + where();
            if (const Object* stars = s.game->stars(); stars && !scaleIsZero(*stars))
                return "G4: at the overview the stars are shown" + where();
            if (s.gameButton && !accepts(s.gameButton))
                return "G4: at the overview the game button ignores taps" + where();
            for (const Ref<Button>& b : *now.selection)
                if (const Button* button = b.get(); button && button->binding().target.get() == s.game)
                    return "G4: at the overview '" + button->object().path() + "' answers a round" + where();
        }
    } else if (now.round) {
        if (auto fault = checkRound(now)) return fault;
    } else {
        if (enabledSelection)
            return "L3: " + std::to_string(enabledSelection) + " selection buttons are enabled while a flow runs" +
                   where();
        if (enabledButton(s.back) && !(s.trace && s.trace->open()))
            return "L3: the Back button is enabled while a flow runs" + where();
        if (accepts(s.play)) return "L3: Play accepts taps while a flow runs" + where();
    }
    // A tap on the game button after Stop in the same frame begins the next round, which is right.
    if (frameStoppedRound_ && now.round && now.roundsBegun == *frameStoppedRound_)
        return "G4: Stop was tapped in a round and that round goes on" + where();
    if ((now.song || now.round) != accepts(s.stop))
        return std::string("L4: Stop ") +
               (now.song || now.round ? "ignores taps while the sing-along or a round runs"
                                      : "accepts taps with no sing-along and no round") +
               where();

    const Animator* item = now.current ? now.current->object().get<Animator>() : nullptr;
    const bool inZoomIn = item && item->IsCurrentState(now.zoomInState) && !item->currentTransition();
    const double n = item ? item->normalizedTime() : 0.0;
    const double perStep = item ? world_.options().step / item->currentState().length : 0.0;
    const bool pastZoomInCue = inZoomIn && n >= 0.8f;
    if (accepts(s.zoomOut)) {
        if (!now.closeUp || now.song || now.dots || !pastZoomInCue)
            return "L5: the zoom-out button accepts taps outside a waiting close-up" + where();
        if (s.controller->kind() == LessonKind::Numbers &&
            (!now.numberCueFired || now.exampleIterator != now.exampleCount))
            return "L5: the zoom-out button accepts taps before the number examples are over" + where();
    }
    if (now.dots && (!now.closeUp || now.exampleIterator >= now.exampleCount || accepts(s.zoomOut)))
        return "L6: the number examples run outside their close-up or past their last example" + where();
    if (now.songIterator < 0 || now.songIterator > static_cast<int>(now.items->size()) || now.exampleIterator < 0 ||
        now.exampleIterator > now.exampleCount)
        return "L6: an iterator left its list" + where();

    const AudioSource* music = BGAudio::Instance() ? BGAudio::Instance()->object().get<AudioSource>() : nullptr;
    const bool low = music && music->volume() == kLow;
    if (now.song || now.round) {
        if (!low) return "L7: the music is at full volume during the sing-along or a round" + where();
    } else if (now.closeUp && inZoomIn && n - perStep >= 0.8 + 1e-4) {
        if (!low) return "L7: the music is at full volume in a close-up past its zoom-in" + where();
    } else if (low && !(now.closeUp && pastZoomInCue)) {
        return "L7: the music is at 0.1 with no sing-along and no close-up past its zoom-in" + where();
    }

    const AudioSource* roundSound = s.game ? s.game->soundPlaying() : nullptr;
    for (const Ref<AudioSource>& ref : sounds_) {
        const AudioSource* sound = ref.get();
        if (!sound || !sound->isPlaying()) continue;
        const std::string what = "'" + sound->object().path() + "' plays";
        if (now.round) {
            if (sound != roundSound) return "G2: " + what + " in a round, besides the round's one sound" + where();
            continue;
        }
        if (sound == roundSound) return "G2: " + what + ", a sound of the round, with no round" + where();
        if (now.idle()) return "L8: " + what + " at the overview" + where();
        if (!now.current || !isWithin(sound->object(), now.current->object()))
            return "L8: " + what + ", not a sound of the current item" + where();
        if (sound == now.current->SongAudio.get() ? !now.song : !now.closeUp)
            return "L8: " + what + " outside its flow" + where();
    }
    return std::nullopt;
}

std::optional<std::string> SoakChecker::checkRound(const LessonNow& now) {
    const LessonScene& s = lesson_;
    const auto where = [&] { return " (" + describe(now) + ")"; };
    if (now.flow()) return "G1: a flow runs during a round" + where();
    if (accepts(s.play) || accepts(s.gameButton))
        return "G1: Play or the game button accepts taps in a round" + where();
    if (!accepts(s.stop) || !accepts(s.back)) return "G1: Stop or Back ignores taps in a round" + where();
    if (accepts(s.speaker) != (now.phase == FindIt::Phase::Waiting && now.hearings < FindIt::kMaxHearings))
        return std::string("G1: the speaker ") +
               (accepts(s.speaker) ? "takes taps while a sound of the round plays"
                                   : "ignores taps while the question waits") +
               where();
    for (const Ref<Button>& b : *now.selection)
        if (const Button* button = b.get(); button && button->binding().target.get() != s.game)
            return "G1: '" + button->object().path() + "' does not answer the round" + where();
    if (now.score < 0 || now.score > now.asked || now.asked > now.questions ||
        now.questions > std::min<int>(FindIt::kMaxQuestions, static_cast<int>(now.items->size())))
        return "G3: score, questions asked and the round's questions are out of order" + where();
    int playing = 0;
    for (const AudioSource* sound : s.game->sounds()) playing += sound->isPlaying() ? 1 : 0;
    if (playing > 1) return "G2: " + std::to_string(playing) + " sounds of the round play at once" + where();
    return std::nullopt;
}

std::optional<std::string> SoakChecker::checkLiveness(const LessonNow& now) {
    // Built only for a report: it formats the whole state.
    const auto where = [&] { return " (" + describe(now) + ")"; };
    // (A round that waits helps the child and ends by itself: RoundWatch holds it to its bound.)
    const bool waiting = now.idle() || closeUpWaiting() ||
                         (now.round && (now.phase == FindIt::Phase::Waiting || now.phase == FindIt::Phase::Counting ||
                                        now.phase == FindIt::Phase::Quiet));
    Progress p{now.song, now.closeUp, now.dots, now.songIterator, now.exampleIterator, now.current};
    p.phase = now.phase;
    p.asked = now.asked;
    p.score = now.score;
    if (now.current)
        if (const Animator* a = now.current->object().get<Animator>()) {
            p.state = a->currentStateIndex();
            p.transition = a->currentTransition() != nullptr;
        }
    for (const Ref<AudioSource>& s : sounds_) p.playing += s && s->isPlaying() ? 1 : 0;
    if (waiting || !(p == progress_)) {
        progress_ = p;
        progressSince_ = world_.time();
    } else if (world_.time() - progressSince_ >= kProgressSeconds) {
        return "S1: a flow has made no progress for 40 s" + where();
    }

    const double quiet = quietSeconds();
    if (quiet >= kQuietSeconds && !waiting && !now.song)
        return "S2: 40 s after the last input the lesson is neither at its overview nor waiting for the zoom-out "
               "button" +
               where();
    if (quiet >= lesson_.singAlongBound && now.song)
        return "S2: the sing-along still runs " + fmt(quiet) + " s after the last input" + where();
    if (overviewBy_) {
        if (now.idle()) {
            overviewBy_.reset();
        } else if (world_.time() > *overviewBy_ + kTimeEpsilon) {
            return "S3: the zoom-out button or Stop did not bring back the overview" + where();
        }
    }
    return std::nullopt;
}

void SoakChecker::countFlows(const LessonNow& now) {
    // (A scene's game begins with no round: the first frame after a scan counts from zero.)
    const auto begun = static_cast<std::uint64_t>(now.roundsBegun - (previousValid_ ? previous_.roundsBegun : 0));
    stats_.rounds += begun;
    if (now.kind == RoundKind::Count) stats_.countRounds += begun;
    if (now.kind == RoundKind::Match) stats_.matchRounds += begun;
    if (previousValid_) {
        const bool previousRoundEnded = previous_.round && (!now.round || now.roundsBegun != previous_.roundsBegun);
        if (previousRoundEnded && previous_.phase == FindIt::Phase::Fanfare &&
            frameStoppedRound_ != previous_.roundsBegun)
            ++stats_.roundsFinished;
        if (previousRoundEnded && previous_.phase == FindIt::Phase::Quiet &&
            frameStoppedRound_ != previous_.roundsBegun)
            ++stats_.roundsEndedQuietly;
        if (previous_.closeUp && !now.closeUp && !now.song && !previous_.song) ++stats_.closeUps;
        if (previous_.song && !now.song && now.songIterator == static_cast<int>(now.items->size())) ++stats_.singAlongs;
    }
    previous_ = now;
    previousValid_ = true;
}

}  // namespace ll::soak

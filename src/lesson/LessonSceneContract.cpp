/*
 * Checks that the scene around a lesson controller holds what the lesson's flows need, and reports
 * each fault with the object it concerns instead of stopping at the first. checkLessonScene builds
 * a Checker for one pass: run gathers the lesson items, checks the buttons under the Level's
 * canvas, then the backdrop plane, the items' animators and sounds, and the music holder. A
 * missing object ends only the checks that depend on it. requireStates and requireStateHeld stand
 * outside the class so that other checks can use them: the first asks whether a state exists, the
 * second whether it lasts long enough to be polled.
 */
#include "lesson/LessonSceneContract.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "host/Animator.h"
#include "host/AudioSource.h"
#include "host/Button.h"
#include "host/Object.h"
#include "host/Trace.h"
#include "host/World.h"
#include "lesson/CueWindows.h"
#include "scene/BGAudio.h"
#include "scene/Letterscript.h"
#include "scene/Roles.h"

namespace ll {

namespace {

// Copies a view into a string, because the messages are joined with + on std::string and a view
// does not convert to one by itself.
std::string str(std::string_view s) { return std::string(s); }

// Seconds for a message, to four figures: "0.475".
std::string seconds(double s) {
    // Four figures with sign, point and exponent, such as -1.235e-308, take far fewer than 32
    // characters, so the text is not cut.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", s);
    return buf;
}

// The subtree lookup by type name, for the one role that a contract names by text.
const Component* findBelow(const Object& from, std::string_view typeName) {
    // The object itself is tried before its children, and an inactive child hides its whole
    // subtree. The start object's own activity is not tested here; roleBelow does that first.
    if (const Component* c = from.getByTypeName(typeName)) return c;
    for (const auto& child : from.children())
        if (child->activeSelf())
            if (const Component* c = findBelow(*child, typeName)) return c;
    return nullptr;
}

const Object* roleBelow(const Object& from, std::string_view typeName) {
    if (!from.activeInHierarchy()) return nullptr;
    const Component* c = findBelow(from, typeName);
    return c ? &c->object() : nullptr;
}

// The binding must have an operation, since its name is read without a test; the callers rule out
// the null case first. A binding with no target gives the bare name, "ZoomInL" rather than
// "Type.ZoomInL".
std::string describe(const BoundOperation& binding) {
    const Component* target = binding.target.get();
    return (target ? str(target->typeName()) + "." : std::string()) + binding.operation->name;
}

class Checker {
public:
    Checker(Diagnostics& faults, const Component& controller, const LessonContract& contract)
        : faults_(faults), controller_(controller), contract_(contract) {}

    std::vector<const Letterscript*> run();

private:
    // A role object below the canvas with a button (and an image); null when missing.
    const Button* canvasButton(const Object& canvas, std::string_view role, bool needsImage);
    void requireCall(const Button& button, std::string_view operation, std::string_view what);
    void checkSelectionButtons(const Object& canvas, const std::vector<const Letterscript*>& items);
    void checkPlane();
    void checkItem(const Letterscript& item);
    void checkCloseUpTransition(const Letterscript& item, const Animator& animator);
    void checkBackButton(const Button& back);
    void checkMusicHolder();

    // The checker only borrows these three, and checkLessonScene uses it as a temporary, so they
    // need to live no longer than that call. controller_ is also compared by address with the
    // buttons' targets.
    Diagnostics& faults_;
    const Component& controller_;
    const LessonContract& contract_;
    // Items share a controller: its states and transitions are checked once, on the first item.
    std::set<const AnimatorController*> controllersChecked_;
};

std::vector<const Letterscript*> Checker::run() {
    const Object& self = controller_.object();
    std::vector<const Letterscript*> items;
    // Gathered before the canvas checks, because checkSelectionButtons compares each button's
    // argument with this list.
    for (const Letterscript* item : self.findAllInSubtree<Letterscript>()) items.push_back(item);

    // Without a Level or a CanvasScript the button checks are skipped with a single fault, since
    // there is no canvas to search. The plane, the items and the music are checked all the same.
    if (const Level* level = self.findInAncestors<Level>()) {
        if (const CanvasScript* canvas = level->object().findInSubtree<CanvasScript>()) {
            const Object& co = canvas->object();
            if (const Button* b = canvasButton(co, ZoomOut5050Script::kTypeName, false))
                requireCall(*b, "ZoomOutL", "the zoom-out button");
            if (const Button* b = canvasButton(co, contract_.backRole, false)) checkBackButton(*b);
            if (const Button* b = canvasButton(co, PlayButtonScript::kTypeName, true))
                requireCall(*b, "SongAudioPlay", "the Play button");
            if (const Button* b = canvasButton(co, StopButtonScript::kTypeName, true))
                requireCall(*b, "SongAudioStop", "the Stop button");
            checkSelectionButtons(co, items);
        } else {
            faults_.error(level->object(), "no object with CanvasScript below Level");
        }
    } else {
        faults_.error(self, "no object with Level above this lesson controller");
    }
    checkPlane();
    for (const Letterscript* item : items) checkItem(*item);
    checkMusicHolder();
    return items;
}

// A missing role object is reported at the canvas, where the search began, and a missing part at
// the object itself. A missing Image does not end the check, so an object that lacks both parts
// yields two faults. Callers go on to the binding only when a Button comes back.
const Button* Checker::canvasButton(const Object& canvas, std::string_view role, bool needsImage) {
    const Object* o = roleBelow(canvas, role);
    const std::string with = needsImage ? " (and a Button and an Image)" : " (and a Button)";
    if (!o) {
        faults_.error(canvas, "no object with " + str(role) + with + " below CanvasScript");
        return nullptr;
    }
    if (needsImage && !o->get<Image>()) faults_.error(*o, "the " + str(role) + " object has no Image");
    const Button* b = o->get<Button>();
    if (!b) faults_.error(*o, "the " + str(role) + " object has no Button");
    return b;
}

// Compares the target by address, so the right operation on a different controller, even one of
// the same type, is still a fault. An unbound button gets its own message because describe needs
// an operation.
void Checker::requireCall(const Button& button, std::string_view operation, std::string_view what) {
    const std::string want = str(contract_.controller) + "." + str(operation) + " of " + controller_.object().path();
    const BoundOperation& binding = button.binding();
    if (!binding.operation)
        faults_.error(button.object(), str(what) + " calls nothing; it must call " + want);
    else if (binding.operation->name != operation || binding.target.get() != &controller_)
        faults_.error(button.object(), str(what) + " calls " + describe(binding) + "; it must call " + want);
}

// The Back button returns to the menu through the launcher that marks it.
void Checker::checkBackButton(const Button& back) {
    // Taken from the button's own object, so a Playback bound to a launcher on another object is a
    // fault, even when that launcher has the same type.
    const Component* launcher = back.object().getByTypeName(contract_.backRole);
    const std::string want =
        str(contract_.backRole) + ".Playback of " + back.object().path() + ", which returns to the menu";
    const BoundOperation& binding = back.binding();
    if (!binding.operation)
        faults_.error(back.object(), "the Back button calls nothing; it must call " + want);
    else if (binding.operation->name != "Playback" || binding.target.get() != launcher)
        faults_.error(back.object(), "the Back button calls " + describe(binding) + "; it must call " + want);
}

void Checker::checkSelectionButtons(const Object& canvas, const std::vector<const Letterscript*>& items) {
    for (const AlphabetButton* role : canvas.findAllInSubtree<AlphabetButton>()) {
        const Button* b = role->object().get<Button>();
        if (!b) {
            faults_.error(role->object(), "the AlphabetButton object has no Button");
            continue;
        }
        requireCall(*b, "ZoomInL", "the selection button");
        const Object* argument = b->binding().argument.get();
        // An absent argument, or one without a Letterscript, leaves item null, which matches none
        // of the items found.
        const Letterscript* item = argument ? argument->get<Letterscript>() : nullptr;
        bool known = false;
        for (const Letterscript* i : items) known = known || i == item;
        // The argument is judged only when the button does call a ZoomInL; for an unbound button
        // or another operation, requireCall has already reported the fault.
        if (b->binding().operation && b->binding().operation->name == "ZoomInL" && !known)
            faults_.error(b->object(), "the selection button's argument must be an active lesson item (an object with "
                                       "Letterscript) below " +
                                           controller_.object().path());
    }
}

void Checker::checkPlane() {
    // The search climbs to RootScript and goes down again, so the plane may lie in another branch
    // of the tree than the controller.
    const RootScript* root = controller_.object().findInAncestors<RootScript>();
    if (!root) {
        faults_.error(controller_.object(), "no object with RootScript above this lesson controller");
        return;
    }
    const PlaneScript* plane = root->object().findInSubtree<PlaneScript>();
    const Animator* animator = plane ? plane->object().get<Animator>() : nullptr;
    if (!animator) {
        // The fault goes to the deepest object reached: the plane when it lacks only the Animator,
        // else the root below which no plane was found.
        faults_.error(plane ? plane->object() : root->object(),
                      plane ? "the PlaneScript object has no Animator"
                            : "no object with PlaneScript (and an Animator) below RootScript");
        return;
    }
    requireStates(faults_, plane->object(), *animator, {"FadeIn", "FadeOut"}, "the backdrop plane's Animator");
}

void Checker::checkItem(const Letterscript& item) {
    const Animator* animator = item.object().get<Animator>();
    if (!animator) {
        faults_.error(item.object(), "the lesson item has no Animator");
        return;
    }
    // Every item with an Animator gets this check, even when it shares a controller with an
    // earlier one. For a middle-zoom lesson the contract's two states are ZoomInMiddle and
    // ZoomOutMiddle, so the list names them twice; requireStates still reports a missing one once.
    requireStates(
        faults_, item.object(), *animator,
        {contract_.zoomInState, contract_.zoomOutState, "ZoomInMiddle", "ZoomOutMiddle", "StopIdle", "New State"},
        "the lesson item's Animator");
    if (contract_.closeUpPlaysItemExampleSound) {
        const ExampleAudio* role = item.object().findInSubtree<ExampleAudio>();
        // An ExampleAudio object below the item takes precedence; the item's own ExampleAudio
        // reference counts only when there is no such object. An object without an AudioSource is
        // thus a fault even if the reference is set.
        const AudioSource* sound = role ? role->object().get<AudioSource>() : item.ExampleAudio.get();
        if (!sound)
            faults_.error(role ? role->object() : item.object(),
                          role ? "the ExampleAudio object has no AudioSource"
                               : "no object with ExampleAudio (and an AudioSource) below this lesson item");
        else if (sound->clip())
            checkLessonSound(faults_, *sound, "example sound");
    }
    // The second member is false for a controller seen before, so a fault in a shared controller
    // is reported once, under the path of the first item that uses it. Whatever must hold for each
    // item by itself belongs above this line.
    if (!controllersChecked_.insert(&animator->controller()).second) return;
    for (const PolledState& poll : contract_.closeUpPolls)
        requireStateHeld(faults_, item.object(), *animator, poll, "the close-up");
    for (const PolledState& poll : kSongPolls)
        requireStateHeld(faults_, item.object(), *animator, poll, "the sing-along");
    if (!contract_.closeUpTransition.empty()) checkCloseUpTransition(item, *animator);
}

// Applies three tests in turn and stops at the first that fails: the transition exists, no other
// one leaves the same state as early, and it does not begin before the state has finished. Only a
// transition that passes them can get the warning about its duration.
void Checker::checkCloseUpTransition(const Letterscript& item, const Animator& animator) {
    const AnimatorController& controller = animator.controller();
    const AnimatorTransition* polled = nullptr;
    for (const AnimatorTransition& t : controller.transitions)
        if (t.name == contract_.closeUpTransition) polled = &t;
    const std::string animatorName = "the lesson item's Animator (controller '" + controller.name + "')";
    if (!polled) {
        faults_.error(item.object(), animatorName + " has no transition \"" + str(contract_.closeUpTransition) +
                                         "\"; the close-up ends on it");
        return;
    }
    // The first transition of the state whose exit time comes is the one taken.
    for (const AnimatorTransition& t : controller.transitions)
        if (&t != polled && t.from == polled->from && t.exitTime <= polled->exitTime) {
            // Equal exit times count as well, because then the order of the transitions would
            // decide. With the polled one at 1, another from the same state at 0.9 or at 1 is a
            // fault, and one at 1.2 is not.
            faults_.error(item.object(), animatorName + " leaves \"" + controller.states[polled->from].name +
                                             "\" by \"" + t.name + "\" before \"" + polled->name +
                                             "\", on which the close-up ends");
            return;
        }
    // The close-up's last cue of the zoom-out (at its `End` point) clears the transition's key; a
    // transition that begins before the state has played to its end ends the flow first, and the
    // next close-up of that item finds the key still there and never shows its zoom-out button.
    if (polled->exitTime < 1.0f) {
        // The exit time is a fraction of the state's length: 0.95 in a 2 s state starts the
        // transition at 1.9 s, 0.1 s before the state has finished.
        faults_.error(item.object(), animatorName + ": the transition \"" + polled->name + "\" leaves \"" +
                                         controller.states[polled->from].name + "\" at " + seconds(polled->exitTime) +
                                         " of it; " + str(contract_.controller) +
                                         "'s close-up needs it to leave when \"" +
                                         controller.states[polled->from].name + "\" has finished (an exitTime of 1)");
        return;
    }
    if (polled->duration <= 0.0)
        faults_.warning(item.object(),
                        animatorName + ": the transition \"" + polled->name +
                            "\" that the close-up ends on lasts 0 s (a missing \"duration\" is 0): it is "
                            "seen for one frame only, and the picture jumps");
}

void Checker::checkMusicHolder() {
    // Both components must sit on the same object, and that object must be active together with
    // its ancestors.
    auto holds = [](const Object& o) { return o.get<BGAudio>() && o.get<AudioSource>() && o.activeInHierarchy(); };
    // A holder kept from an earlier scene satisfies the check without a search, but only if it
    // meets the same conditions.
    if (const BGAudio* kept = BGAudio::Instance(); kept && holds(kept->object())) return;
    bool found = false;
    // When the world has a set of roots under check, all of them are searched, because the holder
    // may stand in a different tree from the controller. Otherwise the search covers the tree that
    // contains the controller.
    if (const auto* roots = controller_.world().rootsBeingChecked()) {
        for (const auto& root : *roots) forEachInTree(*root, [&](Object& o) { found = found || holds(o); });
    } else {
        const Object* top = &controller_.object();
        while (top->parent()) top = top->parent();
        // forEachInTree hands out a mutable Object, hence the cast; the callback only reads.
        forEachInTree(const_cast<Object&>(*top), [&](Object& o) { found = found || holds(o); });
    }
    if (!found)
        faults_.error(controller_.object(), "no background-music holder: the scene needs an object with BGAudio and an "
                                            "AudioSource (unless one is already kept from an earlier scene)");
}

}  // namespace

std::vector<const Letterscript*> checkLessonScene(Diagnostics& faults, const Component& controller,
                                                  const LessonContract& contract) {
    return Checker(faults, controller, contract).run();
}

// Works out, in seconds from the state's start, how long the state stays current and when the
// polled point falls, then compares the gap with kNarrowestCueWindow. For example, a 2 s state
// left at exit time 0.9 by a 0.25 s transition is current until 0.9 * 2 + 0.25 = 2.05 s; a point
// of 0.95 falls at 1.9 s, so the gap is 0.15 s.
void requireStateHeld(Diagnostics& faults, const Object& where, const Animator& animator, PolledState poll,
                      std::string_view what) {
    const AnimatorController& controller = animator.controller();
    const int state = controller.findState(poll.state);
    const float point = animationThreshold(poll.at);
    if (state < 0 || point <= 0.0f) return;  // a poll at the start sees the state in the frame after it plays
    const AnimatorState& s = controller.states[static_cast<std::size_t>(state)];
    // The transition taken: the first of the state's whose exit time comes first.
    const AnimatorTransition* leaving = nullptr;
    // The strict comparison keeps the transition listed first when two have the same exit time.
    for (const AnimatorTransition& t : controller.transitions)
        if (t.from == state && (!leaving || t.exitTime < leaving->exitTime)) leaving = &t;
    // With no transition out of the state, none can take it away before the poll sees it.
    if (!leaving) return;
    const double heldUntil = static_cast<double>(leaving->exitTime) * s.length + leaving->duration;
    const double polledAt = static_cast<double>(point) * s.length;
    // kTimeEpsilon lets through a gap that equals the window but comes out slightly smaller in
    // floating point.
    if (heldUntil - polledAt + kTimeEpsilon >= kNarrowestCueWindow) return;
    faults.error(where, "the Animator (controller '" + controller.name + "') leaves \"" + s.name + "\" by \"" +
                            leaving->name + "\" " + seconds(heldUntil) + " s after it begins, but " + str(what) +
                            " waits for " + seconds(point) + " of it (" + seconds(polledAt) + " s) and needs it held " +
                            seconds(kNarrowestCueWindow) + " s longer (a frame at the lowest frame rate, with its " +
                            "rounding): the flow would never go on");
}

void requireStates(Diagnostics& faults, const Object& where, const Animator& animator,
                   std::initializer_list<std::string_view> states, std::string_view what) {
    // std::find searches only the part of the list before the current name, so a name is tested at
    // its first appearance alone. In {A, B, A} a missing A is reported once.
    for (auto it = states.begin(); it != states.end(); ++it)
        if (std::find(states.begin(), it, *it) == it && animator.controller().findState(*it) < 0)
            faults.error(where, str(what) + " (controller '" + animator.controller().name + "') has no state \"" +
                                    str(*it) + "\"");
}

}  // namespace ll

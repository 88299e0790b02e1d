/*
 * Walks from a lesson controller to the objects its flows depend on and reports what is missing or
 * wrongly bound. checkLessonScene makes one Checker for the call; its run() collects the lesson
 * items once, then goes through the canvas buttons, the backdrop plane, the items and the music
 * holder. A fault does not end the run: it drops only the checks that need the missing object, so
 * one pass can report several independent faults. The collected items go back to the caller.
 */
#include "lesson/SceneChecks.h"

#include <algorithm>
#include <string>

#include "host/Animator.h"
#include "host/AudioSource.h"
#include "host/Button.h"
#include "host/Object.h"
#include "host/World.h"
#include "scene/AlphabetButton.h"
#include "scene/BGAudio.h"
#include "scene/CanvasScript.h"
#include "scene/ExampleAudio.h"
#include "scene/Letterscript.h"
#include "scene/Level.h"
#include "scene/PlaneScript.h"
#include "scene/PlayButtonScript.h"
#include "scene/RootScript.h"
#include "scene/StopButtonScript.h"
#include "scene/ZoomOut5050Script.h"

namespace ll {

namespace {

// The + of std::string takes no string_view before C++26, so names are copied into strings before
// a message is joined.
std::string str(std::string_view s) { return std::string(s); }

// The subtree lookup by type name, for the one role that a contract names by text.
const Component* findBelow(const Object& from, std::string_view typeName) {
    // The object itself is tried before its children. Its own active flag is not tested here,
    // which is why roleBelow tests the start first.
    if (const Component* c = from.getByTypeName(typeName)) return c;
    // Depth first; a child that is switched off is passed over with its whole subtree, so a role
    // placed there counts as missing.
    for (const auto& child : from.children())
        if (child->activeSelf())
            if (const Component* c = findBelow(*child, typeName)) return c;
    return nullptr;
}

// With the start active in the hierarchy and each child on the way down active itself, the object
// returned is active in the hierarchy too.
const Object* roleBelow(const Object& from, std::string_view typeName) {
    if (!from.activeInHierarchy()) return nullptr;
    const Component* c = findBelow(from, typeName);
    return c ? &c->object() : nullptr;
}

// Gives text such as "NumberModels.ZoomOutL", or the operation's name alone when the target is
// gone. The binding must have an operation; requireCall rules out the empty case before it comes
// here.
std::string describe(const BoundOperation& binding) {
    const Component* target = binding.target.get();
    return (target ? str(target->typeName()) + "." : std::string()) + binding.operation->name;
}

class Checker {
public:
    // Keeps references only, so the diagnostics, the controller and the contract must outlive the
    // Checker.
    Checker(Diagnostics& faults, const Component& controller, const LessonContract& contract)
        : f_(faults), controller_(controller), c_(contract) {}

    std::vector<const Letterscript*> run();

private:
    // A role object below the canvas with a button (and an image); null when missing.
    const Button* canvasButton(const Object& canvas, std::string_view role, bool needsImage);
    // `what` is the button's name as the report words it, not something that is looked up.
    void requireCall(const Button& button, std::string_view operation, std::string_view what);
    void checkSelectionButtons(const Object& canvas, const std::vector<const Letterscript*>& items);
    void checkPlane();
    void checkItem(const Letterscript& item);
    void checkMusicHolder();

    Diagnostics& f_;
    const Component& controller_;
    const LessonContract& c_;
};

std::vector<const Letterscript*> Checker::run() {
    const Object& self = controller_.object();
    std::vector<const Letterscript*> items;
    // Collected before the buttons are checked, because a selection button's argument is compared
    // with this list.
    for (const Letterscript* item : self.findAllInSubtree<Letterscript>()) items.push_back(item);

    if (const Level* level = self.findInAncestors<Level>()) {
        if (const CanvasScript* canvas = level->object().findInSubtree<CanvasScript>()) {
            const Object& co = canvas->object();
            if (const Button* b = canvasButton(co, ZoomOut5050Script::kTypeName, false))
                requireCall(*b, "ZoomOutL", "the zoom-out button");
            if (const Button* b = canvasButton(co, c_.backRole, false); b && !b->binding().operation)
                f_.error(b->object(), "the Back button calls nothing; it must call " + str(c_.backRole) + ".Playback");
            if (const Button* b = canvasButton(co, PlayButtonScript::kTypeName, true))
                requireCall(*b, "SongAudioPlay", "the Play button");
            if (const Button* b = canvasButton(co, StopButtonScript::kTypeName, true))
                requireCall(*b, "SongAudioStop", "the Stop button");
            checkSelectionButtons(co, items);
        } else {
            f_.error(level->object(), "no object with CanvasScript below Level");
        }
    } else {
        f_.error(self, "no object with Level above this lesson controller");
    }
    // These checks start from the controller or its items, not from Level, so they run even when
    // the canvas was not found.
    checkPlane();
    for (const Letterscript* item : items) checkItem(*item);
    checkMusicHolder();
    return items;
}

const Button* Checker::canvasButton(const Object& canvas, std::string_view role, bool needsImage) {
    const Object* o = roleBelow(canvas, role);
    const std::string with = needsImage ? " (and a Button and an Image)" : " (and a Button)";
    if (!o) {
        f_.error(canvas, "no object with " + str(role) + with + " below CanvasScript");
        return nullptr;
    }
    // A missing image is reported without returning, so the button's binding still gets checked.
    // Null comes back only when the object or its Button is missing; that is already reported, and
    // callers just skip the binding.
    if (needsImage && !o->get<Image>()) f_.error(*o, "the " + str(role) + " object has no Image");
    const Button* b = o->get<Button>();
    if (!b) f_.error(*o, "the " + str(role) + " object has no Button");
    return b;
}

// Both the operation's name and the target must match: a button bound to the right operation of
// another controller is still a fault, and the report shows the found call beside the wanted one.
void Checker::requireCall(const Button& button, std::string_view operation, std::string_view what) {
    const std::string want = str(c_.controller) + "." + str(operation) + " of " + controller_.object().path();
    const BoundOperation& binding = button.binding();
    if (!binding.operation)
        f_.error(button.object(), str(what) + " calls nothing; it must call " + want);
    else if (binding.operation->name != operation || binding.target.get() != &controller_)
        f_.error(button.object(), str(what) + " calls " + describe(binding) + "; it must call " + want);
}

void Checker::checkSelectionButtons(const Object& canvas, const std::vector<const Letterscript*>& items) {
    for (const AlphabetButton* role : canvas.findAllInSubtree<AlphabetButton>()) {
        const Button* b = role->object().get<Button>();
        if (!b) {
            f_.error(role->object(), "the AlphabetButton object has no Button");
            continue;
        }
        requireCall(*b, "ZoomInL", "the selection button");
        const Object* argument = b->binding().argument.get();
        // An empty argument, or one without Letterscript, leaves item null, which then counts as
        // unknown below.
        const Letterscript* item = argument ? argument->get<Letterscript>() : nullptr;
        bool known = false;
        for (const Letterscript* i : items) known = known || i == item;
        // The argument is judged only when the button calls ZoomInL. A button that calls nothing
        // or another operation has its fault from requireCall already and gets no second one.
        if (b->binding().operation && b->binding().operation->name == "ZoomInL" && !known)
            f_.error(b->object(), "the selection button's argument must be an active lesson item (an object with "
                                  "Letterscript) below " + controller_.object().path());
    }
}

void Checker::checkPlane() {
    const RootScript* root = controller_.object().findInAncestors<RootScript>();
    if (!root) {
        f_.error(controller_.object(), "no object with RootScript above this lesson controller");
        return;
    }
    const PlaneScript* plane = root->object().findInSubtree<PlaneScript>();
    const Animator* animator = plane ? plane->object().get<Animator>() : nullptr;
    if (!animator) {
        // Reported on the deepest object reached: the plane if it exists but lacks an Animator,
        // otherwise the root below which the plane was sought.
        f_.error(plane ? plane->object() : root->object(),
                 plane ? "the PlaneScript object has no Animator" : "no object with PlaneScript (and an Animator) below RootScript");
        return;
    }
    requireStates(f_, plane->object(), *animator, {"FadeIn", "FadeOut"}, "the backdrop plane's Animator");
}

// The states, the sound and the transition are checked only on an item with an Animator; without
// one, that single fault stands for the item.
void Checker::checkItem(const Letterscript& item) {
    const Animator* animator = item.object().get<Animator>();
    if (!animator) {
        f_.error(item.object(), "the lesson item has no Animator");
        return;
    }
    // The contract's zoom states may be the same as the middle ones listed here; requireStates
    // skips the repeats.
    requireStates(f_, item.object(), *animator,
                  {c_.zoomInState, c_.zoomOutState, "ZoomInMiddle", "ZoomOutMiddle", "StopIdle", "New State"},
                  "the lesson item's Animator");
    // An ExampleAudio object below the item takes precedence, and the item's own reference is used
    // only when there is none. A source without a clip passes; a clip is what brings in
    // checkLessonSound.
    if (c_.itemExampleSound) {
        const ExampleAudio* role = item.object().findInSubtree<ExampleAudio>();
        const AudioSource* sound = role ? role->object().get<AudioSource>() : item.ExampleAudio.get();
        if (!sound)
            f_.error(role ? role->object() : item.object(),
                     role ? "the ExampleAudio object has no AudioSource"
                          : "no object with ExampleAudio (and an AudioSource) below this lesson item");
        else if (sound->clip())
            checkLessonSound(f_, *sound, "example sound");
    }
    if (c_.closeUpTransition.empty()) return;
    bool found = false;
    // The whole name has to match, for example "ZoomOut5050 -> New State" in the contract of
    // NumberModels.
    for (const AnimatorTransition& t : animator->controller().transitions) found = found || t.name == c_.closeUpTransition;
    if (!found)
        f_.error(item.object(), "the lesson item's Animator (controller '" + animator->controller().name +
                                    "') has no transition \"" + str(c_.closeUpTransition) + "\"; the close-up ends on it");
}

void Checker::checkMusicHolder() {
    // Both components must sit on the same object, and it must be active in the hierarchy.
    auto holds = [](const Object& o) { return o.get<BGAudio>() && o.get<AudioSource>() && o.activeInHierarchy(); };
    // A holder that is already kept satisfies the rule by itself, so the scene is not searched.
    if (const BGAudio* kept = BGAudio::Instance(); kept && holds(kept->object())) return;
    bool found = false;
    // When the world offers a list of roots under check, the holder may be in any of those trees.
    // Otherwise the search climbs to the controller's topmost parent and covers that one tree.
    if (const auto* roots = controller_.world().rootsBeingChecked()) {
        for (const auto& root : *roots) forEachInTree(*root, [&](Object& o) { found = found || holds(o); });
    } else {
        const Object* top = &controller_.object();
        while (top->parent()) top = top->parent();
        // forEachInTree hands out a mutable Object&, hence the cast; the callback only reads.
        forEachInTree(const_cast<Object&>(*top), [&](Object& o) { found = found || holds(o); });
    }
    if (!found)
        f_.error(controller_.object(), "no background-music holder: the scene needs an object with BGAudio and an "
                                       "AudioSource (unless one is already kept from an earlier scene)");
}

}  // namespace

std::vector<const Letterscript*> checkLessonScene(Diagnostics& faults, const Component& controller,
                                                  const LessonContract& contract) {
    return Checker(faults, controller, contract).run();
}

void requireStates(Diagnostics& faults, const Object& where, const Animator& animator,
                   std::initializer_list<std::string_view> states, std::string_view what) {
    // std::find over the entries before `it` returns `it` only at a first occurrence. In
    // {"ZoomInMiddle", "ZoomOutMiddle", "ZoomInMiddle"} the third entry finds the first and is
    // skipped, so a missing state is reported once. A negative findState means the state is
    // absent.
    for (auto it = states.begin(); it != states.end(); ++it)
        if (std::find(states.begin(), it, *it) == it && animator.controller().findState(*it) < 0)
            faults.error(where, str(what) + " (controller '" + animator.controller().name + "') has no state \"" +
                                    str(*it) + "\"");
}

}  // namespace ll

/*
 * Walks the objects of a menu scene to find its level launchers, then either reports those whose
 * button does not call them or collects the scenes of those whose button does. One table of
 * launcher classes serves the walk and the test of a single object, so they agree on what counts
 * as a launcher. The scene check first follows the path to the loading overlay, then hands the
 * walk a callback that writes to the same Diagnostics.
 */
#include "navigation/MenuSceneContract.h"

#include <string>

#include "host/Button.h"
#include "host/Object.h"
#include "navigation/ABClevel.h"
#include "navigation/LessonLauncher.h"
#include "navigation/Numbers.h"
#include "navigation/Shapes.h"
#include "navigation/colors.h"
#include "navigation/maincanvasscript.h"
#include "scene/Roles.h"

namespace ll {

namespace {

// A level launcher class: its type name and the scene a launcher of it loads.
struct Launcher {
    std::string_view type;
    std::string_view (*lesson)(const Component&);
};
template <class T>
constexpr Launcher launcher() {
    // The cast is unchecked, so this function may only be given a component found under the same
    // entry's type name, as forEachLauncher does.
    return {T::kTypeName, [](const Component& c) { return static_cast<const T&>(c).lessonScene(); }};
}
// A launcher class that is not listed here is neither checked nor collected, and
// carriesLevelLauncher does not see it.
constexpr Launcher kLaunchers[] = {launcher<ABClevel>(), launcher<Numbers>(), launcher<Shapes>(), launcher<colors>(),
                                   launcher<LessonLauncher>()};

// Calls `f(object, launcher component, the scene it loads)` for every level launcher on an active
// object below `from`, depth first.
template <class F>
void forEachLauncher(const Object& from, F&& f) {
    // An inactive object takes its whole subtree out of the walk.
    if (!from.activeSelf()) return;
    for (const Launcher& l : kLaunchers)
        if (const Component* c = from.getByTypeName(l.type)) f(from, *c, l.lesson(*c));
    for (const auto& child : from.children()) forEachLauncher(*child, f);
}

// Compares the target's address, not its type, so a button bound to the Play of another object's
// launcher does not count, even if both are of one class.
bool callsPlayOf(const Object& o, const Component& launcher) {
    const Button* b = o.get<Button>();
    return b && b->binding().operation && b->binding().operation->name == "Play" &&
           b->binding().target.get() == &launcher;
}

// The overlay as LoadingOverlay::find looks for it, each missing step reported where it was looked for.
void checkOverlay(Diagnostics& faults, const maincanvasscript& canvas) {
    const Level* level = canvas.object().findInAncestors<Level>();
    if (!level) {
        faults.error(canvas.object(), "no object with Level above the menu's canvas (maincanvasscript): the loading "
                                      "overlay is found from it");
        return;
    }
    const findcanvas* overlay = level->object().findInSubtree<findcanvas>();
    if (!overlay) {
        faults.error(level->object(), "no object with findcanvas below Level: the menu has no loading overlay");
        return;
    }
    const Loadingscript* loading = overlay->object().findInSubtree<Loadingscript>();
    if (!loading) {
        faults.error(overlay->object(), "no object with Loadingscript (and an Image) below findcanvas: the loading "
                                        "overlay has no picture");
        return;
    }
    // A missing image does not end the check, so the fill is still looked for and one run can
    // report both.
    if (!loading->object().get<Image>()) faults.error(loading->object(), "the Loadingscript object has no Image");
    const fillscript* fill = loading->object().findInSubtree<fillscript>();
    if (!fill)
        faults.error(loading->object(), "no object with fillscript (and an Image) below Loadingscript: the loading "
                                        "overlay has no fill");
    else if (!fill->object().get<Image>())
        faults.error(fill->object(), "the fillscript object has no Image");
}

}  // namespace

void checkMenuScene(Diagnostics& faults, const maincanvasscript& canvas) {
    if (!canvas.object().activeInHierarchy()) return;  // it never starts
    checkOverlay(faults, canvas);
    // Without a Level, which checkOverlay has already reported, the launchers below the canvas are
    // still checked.
    const Level* level = canvas.object().findInAncestors<Level>();
    forEachLauncher(
        level ? level->object() : canvas.object(), [&](const Object& o, const Component& c, std::string_view lesson) {
            if (callsPlayOf(o, c)) return;
            const std::string type(c.typeName());
            const std::string want = type + ".Play of " + o.path() + ", which loads '" + std::string(lesson) + "'";
            faults.error(o, o.get<Button>()
                                ? "the lesson button does not call its launcher; it must call " + want
                                : "the level launcher " + type + " has no Button on its object to call " + want);
        });
}

// Scenes come in depth-first order, and two working buttons for one lesson list it twice.
std::vector<std::string_view> lessonsTheMenuLoads(const Object& level) {
    std::vector<std::string_view> lessons;
    forEachLauncher(level, [&](const Object& o, const Component& c, std::string_view lesson) {
        if (callsPlayOf(o, c)) lessons.push_back(lesson);
    });
    return lessons;
}

// Looks at this object alone and, unlike the walk, does not ask whether it is active.
bool carriesLevelLauncher(const Object& o) {
    for (const Launcher& l : kLaunchers)
        if (o.getByTypeName(l.type)) return true;
    return false;
}

}  // namespace ll

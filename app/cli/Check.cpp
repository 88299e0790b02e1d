/*
 * Implements two commands that read the content without playing it through. runCheck gathers
 * faults from the audio index, from loading and building every scene, from the menu's buttons and
 * from the pictures, and reports them together at the end. runObjects prints the object tree from
 * each scene's blueprint; for the boxes it also runs the scene for one step in a world of its own
 * and joins the two by object path.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <set>

#include "Commands.h"
#include "Media.h"
#include "content/AudioIndex.h"
#include "content/ComponentRegistry.h"
#include "content/SceneLoader.h"
#include "host/World.h"
#include "navigation/ABClevel.h"
#include "navigation/MenuSceneContract.h"
#include "navigation/Numbers.h"
#include "navigation/Shapes.h"
#include "navigation/colors.h"
#include "navigation/maincanvasscript.h"
#include "render/DrawList.h"
#include "render/PictureBounds.h"
#include "render/PictureFile.h"
#include "scene/Level.h"

namespace ll::cli {

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Compares the last four characters without regard to case, so "A.PNG" counts. The cast to
// unsigned char is needed because tolower is undefined for negative char values.
bool isPngName(std::string_view file) {
    if (file.size() < 4) return false;
    std::string ext(file.substr(file.size() - 4));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

// A menu (a scene with the menu's canvas) must have a lesson button for every lesson of the content.
void checkMenuReachesEveryLesson(const std::vector<std::unique_ptr<Object>>& roots, const std::vector<std::string>& scenes,
                                 Diagnostics& faults) {
    for (const auto& root : roots)
        forEachInTree(*root, [&](Object& o) {
            const maincanvasscript* canvas = o.get<maincanvasscript>();
            if (!canvas || !o.activeInHierarchy()) return;
            // The search for buttons starts at the object of the Level above the canvas, so
            // buttons outside the canvas's own subtree count as well; without a Level it starts at
            // the canvas's object.
            const Level* level = o.findInAncestors<Level>();
            const std::vector<std::string_view> loaded = lessonsTheMenuLoads(level ? level->object() : o);
            // A lesson is asked for only if its scene is among the content's scenes: content with
            // the menu and the Numbers scene alone needs just that one button. Each lesson without
            // a button gives its own fault.
            for (std::string_view lesson : {ABClevel::kLessonScene, Numbers::kLessonScene, Shapes::kLessonScene,
                                            colors::kLessonScene})
                if (std::find(scenes.begin(), scenes.end(), lesson) != scenes.end() &&
                    std::find(loaded.begin(), loaded.end(), lesson) == loaded.end())
                    faults.error(o, "no lesson button of the menu loads '" + std::string(lesson) +
                                        "': a Button bound to the Play of the level launcher on its own object");
        });
}

}  // namespace

int runCheck(const Flags& flags, std::ostream& out, std::ostream& err) {
    const std::filesystem::path dir = contentDir(flags);
    const ComponentRegistry registry = makeStandardRegistry();
    ContentScenes scenes(dir, registry);
    // Faults are collected rather than returned at the first one, so a single run shows them all.
    std::vector<std::string> faults = scenes.errors();
    for (std::string& stale : staleAudioIndexEntries(dir)) faults.push_back(std::move(stale));
    const std::vector<std::string> names = scenes.sceneNames();
    // The missing scenes are reported only when nothing else is wrong yet; otherwise the faults
    // already listed stand alone.
    if (names.empty() && faults.empty())
        faults.push_back((dir / "scenes").string() + ": (folder): no scene files (*.json) in it");

    // Building the objects runs every component's own checks of its scene.
    World world(scenes);
    // A set, so a picture used by several scenes is decoded and reported once, in name order.
    std::set<std::string> pictures;
    for (const std::string& name : names) {
        SceneLoad load = scenes.loadNow(name);
        faults.insert(faults.end(), load.errors.begin(), load.errors.end());
        // Without a blueprint there is nothing to build; the load errors are already on the list
        // and the next scene still gets its turn.
        if (!load.blueprint) continue;
        for (const std::string& asset : load.blueprint->assets)
            if (isPngName(asset)) pictures.insert(asset);
        Diagnostics diagnostics(load.blueprint->file);
        const auto roots = world.build(*load.blueprint, diagnostics);
        // Uses the same diagnostics as the build, so its lines must be copied to the faults after
        // both have run. The roots own the objects and go at the end of this round.
        checkMenuReachesEveryLesson(roots, names, diagnostics);
        faults.insert(faults.end(), diagnostics.lines().begin(), diagnostics.lines().end());
    }

    // Every picture a scene names must decode, within the size limits: the app would draw a grey
    // box instead without a word. The header is read here; decoding takes the media library.
    std::string noMedia;
    // Asked for only when there are pictures, so content without any can be checked where the
    // media library is absent. With pictures, its absence is itself a fault and the exit status is
    // 1.
    const MediaCommands* media = pictures.empty() ? nullptr : mediaCommands(noMedia);
    if (!pictures.empty() && !media) faults.push_back("pictures: (files): cannot be decoded to check them: " + noMedia);
    for (const std::string& picture : pictures) {
        // The header check runs even without the media library. A header fault skips the decoding,
        // so a picture adds at most one line.
        std::string fault = pngHeaderFault(dir / picture);
        if (fault.empty() && media) fault = media->pictureFault(dir / picture);
        if (!fault.empty()) faults.push_back(picture + ": (file): " + fault);
    }

    for (const std::string& f : faults) out << oneLine(f) << '\n';
    if (!faults.empty()) {
        // The faults go to one stream and their count to the other; flushing first keeps the count
        // below the list when both end up in the same terminal.
        out.flush();
        err << "littlelessons check: " << faults.size() << (faults.size() == 1 ? " fault" : " faults") << " in "
            << dir.string() << '\n';
        return kExitContent;
    }
    out << "checked " << names.size() << (names.size() == 1 ? " scene" : " scenes") << ", no faults: " << joined(names)
        << '\n';
    return kExitOk;
}

namespace {

// The pictures' bounds of every object of a running scene by path (the first object of a path wins).
using BoundsByPath = std::map<std::string, std::optional<StageBox>>;

// Prints one line for the object and then recurses, extending the path: child "Play" of root
// "Canvas" becomes "Canvas/Play". With bounds, the second tab is written even if there is no box,
// so the number of columns stays the same. Siblings of the same name share a path and therefore
// show the same box.
void listObjects(const ObjectBlueprint& o, const std::string& path, const BoundsByPath* bounds, std::ostream& out) {
    out << path << '\t';
    for (std::size_t i = 0; i < o.components.size(); ++i) out << (i ? " " : "") << o.components[i].type;
    if (bounds) {
        out << '\t';
        if (auto it = bounds->find(path); it != bounds->end() && it->second) {
            const StageBox& b = *it->second;
            out << std::lround(b.left) << ' ' << std::lround(b.top) << ' ' << std::lround(b.right) << ' '
                << std::lround(b.bottom);
        }
    }
    out << '\n';
    for (const ObjectBlueprint& child : o.children) listObjects(child, path + "/" + child.name, bounds, out);
}

// Plays a scene's first frame (its start-up done, every animator at its start) and takes the bounds
// of what each object draws then.
BoundsByPath boundsAtRest(ContentScenes& scenes, const std::string& scene) {
    World world(scenes);
    world.onError = [](const std::string&) {};  // the listing reports the scene's faults itself
    world.loadSceneNow(scene);
    // One step is needed before the draw list is built, since the boxes are those of the first
    // frame. The list is built once and serves every object.
    world.step();
    DrawList list;
    buildDrawList(world, list);
    BoundsByPath out;
    world.forEachObject([&](Object& o) { out.try_emplace(o.path(), pictureBounds(list, o)); });
    return out;
}

}  // namespace

int runObjects(const Flags& flags, std::ostream& out, std::ostream& err) {
    const ComponentRegistry registry = makeStandardRegistry();
    ContentScenes scenes(contentDir(flags), registry);
    // A fault is only remembered: the scenes that load are still listed, and the exit status tells
    // of the failure at the end.
    bool fault = false;
    for (const std::string& e : scenes.errors()) {
        err << e << '\n';
        fault = true;
    }
    const auto only = flags.get("--scene");
    const bool withBounds = flags.has("--bounds");
    const std::vector<std::string> names = only ? std::vector<std::string>{*only} : scenes.sceneNames();
    for (const std::string& name : names) {
        SceneLoad load = scenes.loadNow(name);
        if (!load.blueprint) {
            out.flush();
            for (const std::string& e : load.errors) err << e << '\n';
            fault = true;
            continue;
        }
        // Listing every scene: a header line before each scene's objects.
        if (!only) out << "# " << load.blueprint->name << " (" << load.blueprint->file << ")\n";
        BoundsByPath bounds;
        // Loads the scene a second time, into a running world; the listing itself goes on from the
        // blueprint.
        if (withBounds) bounds = boundsAtRest(scenes, name);
        for (const ObjectBlueprint& root : load.blueprint->roots)
            listObjects(root, root.name, withBounds ? &bounds : nullptr, out);
    }
    return fault ? kExitContent : kExitOk;
}

}  // namespace ll::cli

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
#include "content/LessonTable.h"
#include "content/PictureFile.h"
#include "content/SceneLoader.h"
#include "host/World.h"
#include "lesson/LessonView.h"
#include "navigation/MenuSceneContract.h"
#include "navigation/maincanvasscript.h"
#include "registry/StandardRegistry.h"
#include "render/DrawList.h"
#include "render/PictureBounds.h"
#include "scene/Roles.h"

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

// What a scene holds for the lesson rules: the menus' canvases with the lessons their buttons
// load, and the kind of its lesson controller.
struct LessonFacts {
    struct Menu {
        std::string canvas;  // the canvas object's path, where a missing lesson button is reported
        std::vector<std::string> loads;
    };
    std::vector<Menu> menus;
    std::optional<LessonKind> controller;
    bool backButton = false;  // a level launcher outside a menu marks a lesson's Back button
    bool lesson() const { return controller || (backButton && menus.empty()); }
};

LessonFacts lessonFacts(const std::vector<std::unique_ptr<Object>>& roots) {
    LessonFacts facts;
    for (const auto& root : roots) {
        forEachInTree(*root, [&](Object& o) {
            if (carriesLevelLauncher(o)) facts.backButton = true;
            const maincanvasscript* canvas = o.get<maincanvasscript>();
            if (!canvas || !o.activeInHierarchy()) return;
            const Level* level = o.findInAncestors<Level>();
            LessonFacts::Menu menu{o.path(), {}};
            for (std::string_view lesson : lessonsTheMenuLoads(level ? level->object() : o))
                menu.loads.emplace_back(lesson);
            facts.menus.push_back(std::move(menu));
        });
        if (!facts.controller)
            if (const LessonView* view = LessonView::findBelow(*root)) facts.controller = view->kind();
    }
    return facts;
}

// The lessons: every row of the table names a scene of the content that holds a lesson controller
// of its kind, every scene that holds one is a row, and every menu has a lesson button for each.
// Without a table, the lessons are the scenes that hold a lesson controller or a Back button's
// level launcher.
void checkLessons(const std::optional<LessonTable>& table, const std::vector<std::string>& names,
                  const std::vector<LessonFacts>& facts, std::vector<Diagnostics>& perScene, Diagnostics& tableFaults) {
    std::vector<std::string> lessons;
    auto sceneIndex = [&](std::string_view scene) {
        return static_cast<std::size_t>(std::find(names.begin(), names.end(), scene) - names.begin());
    };
    if (table) {
        for (std::size_t i = 0; i < table->lessons.size(); ++i) {
            const LessonEntry& lesson = table->lessons[i];
            const std::string place = "/lessons/" + std::to_string(i) + "/scene";
            const std::size_t at = sceneIndex(lesson.scene);
            if (at == names.size()) {
                tableFaults.error(place, "no scene file of the content is '" + lesson.scene + "'");
                continue;
            }
            lessons.push_back(lesson.scene);
            const std::optional<LessonKind>& kind = facts[at].controller;
            if (kind != lesson.kind)
                tableFaults.error(
                    place, "'" + lesson.scene + "' holds " +
                               (kind ? "a lesson controller of the " + std::string(lessonKindName(*kind)) + " kind"
                                     : std::string("no lesson controller")) +
                               "; the table gives it the " + std::string(lessonKindName(lesson.kind)) + " kind");
        }
        for (std::size_t at = 0; at < names.size(); ++at)
            if (facts[at].controller && !table->byScene(names[at]))
                tableFaults.error("/lessons", "'" + names[at] +
                                                  "' holds a lesson controller but is not a lesson of the "
                                                  "table: the menu, the game's record and the parents' "
                                                  "page would not know it");
    } else {
        for (std::size_t at = 0; at < names.size(); ++at)
            if (facts[at].lesson()) lessons.push_back(names[at]);
    }
    for (std::size_t at = 0; at < names.size(); ++at)
        for (const LessonFacts::Menu& menu : facts[at].menus)
            for (const std::string& lesson : lessons)
                if (std::find(menu.loads.begin(), menu.loads.end(), lesson) == menu.loads.end())
                    perScene[at].error(menu.canvas,
                                       "no lesson button of the menu loads '" + lesson +
                                           "': a Button bound to the Play of the level launcher on its own object");
}

}  // namespace

int runCheck(const Flags& flags, std::ostream& out, std::ostream& err) {
    const std::filesystem::path dir = contentDir(flags);
    const ComponentRegistry registry = makeStandardRegistry();
    ContentScenes scenes(dir, registry);
    std::vector<std::string> faults = scenes.errors();
    for (std::string& stale : staleAudioIndexEntries(dir)) faults.push_back(std::move(stale));
    const std::vector<std::string> names = scenes.sceneNames();
    if (names.empty() && faults.empty())
        faults.push_back((dir / "scenes").string() + ": (folder): no scene files (*.json) in it");

    Diagnostics tableFaults;
    const std::optional<LessonTable> table = readLessonTable(dir, tableFaults);

    // Building the objects runs every component's own checks of its scene.
    World world(scenes);
    std::set<std::string> pictures;
    std::vector<Diagnostics> perScene;
    std::vector<std::vector<std::string>> loadFaults;
    std::vector<LessonFacts> facts;
    for (const std::string& name : names) {
        SceneLoad load = scenes.loadNow(name);
        loadFaults.push_back(load.errors);
        perScene.emplace_back(load.blueprint ? load.blueprint->file : std::string());
        perScene.back().setThorough(true);
        facts.emplace_back();
        if (!load.blueprint) continue;
        for (const std::string& asset : load.blueprint->assets)
            if (isPngName(asset)) pictures.insert(asset);
        const auto roots = world.build(*load.blueprint, perScene.back());
        facts.back() = lessonFacts(roots);
    }
    checkLessons(table, names, facts, perScene, tableFaults);
    for (std::size_t at = 0; at < names.size(); ++at) {
        faults.insert(faults.end(), loadFaults[at].begin(), loadFaults[at].end());
        faults.insert(faults.end(), perScene[at].lines().begin(), perScene[at].lines().end());
    }
    faults.insert(faults.end(), tableFaults.lines().begin(), tableFaults.lines().end());

    // Every picture a scene names must decode, within the size limits: the app would draw a grey
    // box instead without a word. The header is read here; decoding takes the media library.
    std::string noMedia;
    const MediaCommands* media = pictures.empty() ? nullptr : mediaCommands(noMedia);
    if (!pictures.empty() && !media) faults.push_back("pictures: (files): cannot be decoded to check them: " + noMedia);
    for (const std::string& picture : pictures) {
        std::string fault = pngHeaderFault(dir / picture);
        if (fault.empty() && media) fault = media->pictureFault(dir / picture);
        if (!fault.empty()) faults.push_back(picture + ": (file): " + fault);
    }

    for (const std::string& f : faults) out << oneLine(f) << '\n';
    if (!faults.empty()) {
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

/*
 * Turns the text of one scene file into a finished blueprint or a list of faults, never both. The
 * text is parsed, the top level is checked, and controllers, clips and objects are read in that
 * order into one shared SceneFileReader, which also gathers the faults. Faults do not throw:
 * reading goes on where it can, so one load can report several, and any fault at all withholds the
 * blueprint.
 */
#include "content/SceneLoader.h"

#include <algorithm>

#include "content/SceneParts.h"
#include "json/StrictJson.h"

namespace ll {

namespace fs = std::filesystem;

// A short description of a JSON value for a message: texts as they are, anything else by its kind
// (never the whole value: it may be large or nested deep).
std::string describeJson(const JsonValue& v) {
    if (v.is_string()) return quoteForMessage(v.text());
    if (v.is_number() || v.is_boolean() || v.is_null()) return v.dump();
    return std::string("(a JSON ") + v.type_name() + ")";
}

void reportUnknownFields(SceneFileReader& r, const JsonValue& obj, const std::string& place,
                         std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : obj.items())
        if (std::find(known.begin(), known.end(), key) == known.end())
            r.faults.error(place + "/" + std::string(key), "unknown field");
}

namespace {

std::shared_ptr<SceneBlueprint> readScene(SceneFileReader& r, std::string_view text) {
    // The component types kept in r.objects are views into this document, so they hold only until
    // this function returns.
    JsonDocument document;
    if (auto fault = parseStrictJson(text, document)) {
        r.faults.error(fault->place, fault->message);
        return nullptr;
    }
    const JsonValue& root = document.root();
    if (!root.is_object()) {
        r.faults.error("/", "a scene file is a JSON object");
        return nullptr;
    }
    reportUnknownFields(r, root, "", {"scene", "controllers", "clips", "objects"});
    auto scene = std::make_shared<SceneBlueprint>();
    scene->file = r.faults.file();
    auto name = root.find("scene");
    if (name == root.end() || !name->is_string() || name->get<std::string>().empty())
        r.faults.error("/scene", "the scene's name is missing (a non-empty text)");
    else
        scene->name = name->get<std::string>();
    // Controllers and clips come before the objects, because component settings look them up by
    // name while buildObjects runs.
    if (auto c = root.find("controllers"); c != root.end()) readControllers(r, *c);
    if (auto c = root.find("clips"); c != root.end()) readClips(r, *c);
    auto objects = root.find("objects");
    if (objects == root.end() || !objects->is_array()) {
        r.faults.error("/objects", "the scene's objects are missing (an array)");
        return nullptr;
    }
    std::string place = "/objects", path;
    collectObjects(r, *objects, place, path, 0);
    // buildObjects takes names, types and arrays without checking them, so any fault so far, even
    // one in a clip, ends the load here.
    if (!r.faults.empty()) return nullptr;
    buildObjects(r, *objects, place, path, scene->roots);
    if (!r.faults.empty()) return nullptr;
    scene->assets = r.resolvedAssets();
    return scene;
}

}  // namespace

SceneLoad parseScene(std::string_view text, const std::string& file, const fs::path& contentDir,
                     const ComponentRegistry& registry, AudioFileCache* audioCache) {
    SceneFileReader reader(file, contentDir, registry, audioCache);
    SceneLoad load;
    auto scene = readScene(reader, text);
    if (reader.faults.empty())
        load.blueprint = std::move(scene);
    else
        load.errors = reader.faults.lines();
    return load;
}

}  // namespace ll

#include "content/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/SceneParts.h"

namespace ll {

namespace fs = std::filesystem;
using nlohmann::json;

// A short description of a JSON value for a message: texts as they are, anything else by its kind
// (never the whole value: it may be large or nested deep).
std::string describeJson(const json& v) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        return s.size() <= 64 ? json(s).dump() : json(s.substr(0, 64)).dump() + "...";
    }
    if (v.is_number() || v.is_boolean() || v.is_null()) return v.dump();
    return std::string("(a JSON ") + v.type_name() + ")";
}

bool isFloatNumber(const json& v) {
    return v.is_number() && std::isfinite(v.get<double>()) &&
           std::fabs(v.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}

void reportUnknownFields(SceneFileReader& r, const json& obj, const std::string& place,
                         std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : obj.items())
        if (std::find(known.begin(), known.end(), key) == known.end())
            r.faults.error(place + "/" + key, "unknown field");
}

namespace {

// Keeps the DOM parser but records where a syntax error is instead of throwing.
struct RecordingParser : nlohmann::detail::json_sax_dom_parser<json> {
    RecordingParser(json& root) : json_sax_dom_parser(root, false) {}
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        failed = true;
        where = position;
        message = ex.what();
        return false;
    }
    bool failed = false;
    std::size_t where = 0;
    std::string message;
};

std::string lineAndColumn(std::string_view text, std::size_t position) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i + 1 < position && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// What nlohmann says after its "[json.exception...]" tag and position, e.g. "syntax error ...".
std::string syntaxMessage(const std::string& what) {
    std::string message = what;
    if (message.starts_with("[json.exception.")) {
        const auto tagEnd = message.find("] ");
        if (tagEnd != std::string::npos) message.erase(0, tagEnd + 2);
    }
    if (message.starts_with("parse error")) {
        const auto colon = message.find(": ");
        if (colon != std::string::npos) message.erase(0, colon + 2);
    }
    return message;
}

std::shared_ptr<SceneBlueprint> readScene(SceneFileReader& r, std::string_view text) {
    json root;
    RecordingParser sax(root);
    json::sax_parse(text, &sax, json::input_format_t::json, true, true);
    if (sax.failed) {
        r.faults.error(lineAndColumn(text, sax.where), "malformed JSON: " + syntaxMessage(sax.message));
        return nullptr;
    }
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
    if (auto c = root.find("controllers"); c != root.end()) readControllers(r, *c);
    if (auto c = root.find("clips"); c != root.end()) readClips(r, *c);
    auto objects = root.find("objects");
    if (objects == root.end() || !objects->is_array()) {
        r.faults.error("/objects", "the scene's objects are missing (an array)");
        return nullptr;
    }
    collectObjects(r, *objects, "/objects", "", 0);
    if (!r.faults.empty()) return nullptr;
    buildObjects(r, *objects, "/objects", "", scene->roots);
    if (!r.faults.empty()) return nullptr;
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

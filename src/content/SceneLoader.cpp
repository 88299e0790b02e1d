#include "content/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#if LL_HAVE_SNDFILE
#include <sndfile.h>
#endif

#include "content/AudioIndex.h"
#include "content/SceneFileReader.h"
#include "content/SettingsReader.h"

namespace ll {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kMaxDepth = 64;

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

// A short description of a JSON value for a message: texts as they are, anything else by its kind
// (never the whole value: it may be large or nested deep).
std::string describe(const json& v) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        return s.size() <= 64 ? json(s).dump() : json(s.substr(0, 64)).dump() + "...";
    }
    if (v.is_number() || v.is_boolean() || v.is_null()) return v.dump();
    return std::string("(a JSON ") + v.type_name() + ")";
}

class Parser {
public:
    Parser(SceneFileReader& r, std::string_view text) : r_(r), text_(text) {}

    std::shared_ptr<SceneBlueprint> run();

private:
    void error(const std::string& place, const std::string& message) { r_.faults.error(place, message); }
    void unknownFields(const json& obj, const std::string& place, std::initializer_list<std::string_view> known);
    // A number that a float holds (every number of a scene file ends up in one).
    bool isFinite(const json& v) const {
        return v.is_number() && std::isfinite(v.get<double>()) &&
               std::fabs(v.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
    }

    void controllers(const json& v);
    void controller(const std::string& name, const json& v, const std::string& place);
    void clips(const json& v);
    void clip(const std::string& name, const json& v, const std::string& place);
    void collect(const json& objects, const std::string& place, const std::string& parentPath, int depth);
    bool transform(const json& v, const std::string& place, Transform& out);
    void build(const json& objects, const std::string& place, const std::string& parentPath,
               std::vector<ObjectBlueprint>& out);

    SceneFileReader& r_;
    std::string_view text_;
};

void Parser::unknownFields(const json& obj, const std::string& place, std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : obj.items())
        if (std::find(known.begin(), known.end(), key) == known.end())
            error(place + "/" + key, "unknown field");
}

std::shared_ptr<SceneBlueprint> Parser::run() {
    json root;
    RecordingParser sax(root);
    json::sax_parse(text_, &sax, json::input_format_t::json, true, true);
    if (sax.failed) {
        error(lineAndColumn(text_, sax.where), "malformed JSON: " + syntaxMessage(sax.message));
        return nullptr;
    }
    if (!root.is_object()) {
        error("/", "a scene file is a JSON object");
        return nullptr;
    }
    unknownFields(root, "", {"scene", "controllers", "clips", "objects"});
    auto scene = std::make_shared<SceneBlueprint>();
    scene->file = r_.faults.file();
    auto name = root.find("scene");
    if (name == root.end() || !name->is_string() || name->get<std::string>().empty())
        error("/scene", "the scene's name is missing (a non-empty text)");
    else
        scene->name = name->get<std::string>();
    if (auto c = root.find("controllers"); c != root.end()) controllers(*c);
    if (auto c = root.find("clips"); c != root.end()) clips(*c);
    auto objects = root.find("objects");
    if (objects == root.end() || !objects->is_array()) {
        error("/objects", "the scene's objects are missing (an array)");
        return nullptr;
    }
    collect(*objects, "/objects", "", 0);
    if (!r_.faults.empty()) return nullptr;
    build(*objects, "/objects", "", scene->roots);
    if (!r_.faults.empty()) return nullptr;
    return scene;
}

void Parser::controllers(const json& v) {
    if (!v.is_object()) {
        error("/controllers", "must be an object of named controllers");
        return;
    }
    for (const auto& [name, c] : v.items()) controller(name, c, "/controllers/" + name);
}

void Parser::controller(const std::string& name, const json& v, const std::string& place) {
    if (!v.is_object()) {
        error(place, "a controller is an object with \"states\"");
        return;
    }
    unknownFields(v, place, {"states", "transitions", "default"});
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    auto states = v.find("states");
    if (states == v.end() || !states->is_array() || states->empty()) {
        error(place + "/states", "a controller needs at least one state");
        return;
    }
    for (std::size_t i = 0; i < states->size(); ++i) {
        const json& s = (*states)[i];
        const std::string sp = place + "/states/" + std::to_string(i);
        if (!s.is_object()) {
            error(sp, "a state is an object {name, length, loop}");
            continue;
        }
        unknownFields(s, sp, {"name", "length", "loop", "clip"});
        AnimatorState state;
        auto n = s.find("name");
        if (n == s.end() || !n->is_string() || n->get<std::string>().empty()) {
            error(sp + "/name", "a state needs a name");
            continue;
        }
        state.name = n->get<std::string>();
        if (c->findState(state.name) >= 0) error(sp + "/name", "two states are named '" + state.name + "'");
        auto len = s.find("length");
        if (len == s.end() || !isFinite(*len) || len->get<double>() <= 0.0)
            error(sp + "/length", "a state's length is a number of seconds above 0");
        else
            state.length = len->get<double>();
        if (auto loop = s.find("loop"); loop != s.end()) {
            if (!loop->is_boolean())
                error(sp + "/loop", "must be true or false");
            else
                state.loop = loop->get<bool>();
        }
        if (auto clip = s.find("clip"); clip != s.end()) {
            if (!r_.registry.animationClipParser)
                error(sp + "/clip", "animation clips are not supported here");
            else
                state.clip = r_.registry.animationClipParser(*clip, r_.faults, sp + "/clip");
        }
        c->states.push_back(std::move(state));
    }
    if (auto d = v.find("default"); d != v.end()) {
        if (!d->is_string() || c->findState(d->get<std::string>()) < 0)
            error(place + "/default", "the controller has no state " + describe(*d));
        else
            c->defaultState = c->findState(d->get<std::string>());
    }
    if (auto ts = v.find("transitions"); ts != v.end()) {
        if (!ts->is_array()) {
            error(place + "/transitions", "must be an array");
        } else {
            for (std::size_t i = 0; i < ts->size(); ++i) {
                const json& t = (*ts)[i];
                const std::string tp = place + "/transitions/" + std::to_string(i);
                if (!t.is_object()) {
                    error(tp, "a transition is an object {from, to, exitTime, duration}");
                    continue;
                }
                unknownFields(t, tp, {"from", "to", "exitTime", "duration"});
                AnimatorTransition tr;
                bool ok = true;
                for (const char* end : {"from", "to"}) {
                    auto e = t.find(end);
                    const int index = e != t.end() && e->is_string() ? c->findState(e->get<std::string>()) : -1;
                    if (index < 0) {
                        error(tp + "/" + end, "the controller has no state " + (e == t.end() ? "(missing)" : describe(*e)));
                        ok = false;
                    }
                    (std::string_view(end) == "from" ? tr.from : tr.to) = index;
                }
                if (auto x = t.find("exitTime"); x != t.end()) {
                    if (!isFinite(*x) || x->get<double>() < 0.0)
                        error(tp + "/exitTime", "must be a normalized time of 0 or more");
                    else
                        tr.exitTime = x->get<float>();
                }
                if (auto d = t.find("duration"); d != t.end()) {
                    if (!isFinite(*d) || d->get<double>() < 0.0)
                        error(tp + "/duration", "must be a number of seconds of 0 or more");
                    else
                        tr.duration = d->get<double>();
                }
                if (!ok) continue;
                tr.name = c->states[tr.from].name + " -> " + c->states[tr.to].name;
                c->transitions.push_back(std::move(tr));
            }
        }
    }
    r_.controllers[name] = std::move(c);
}

void Parser::clips(const json& v) {
    if (!v.is_object()) {
        error("/clips", "must be an object of named clips");
        return;
    }
    for (const auto& [name, c] : v.items()) clip(name, c, "/clips/" + name);
}

void Parser::clip(const std::string& name, const json& v, const std::string& place) {
    if (!v.is_object()) {
        error(place, "a clip is {\"file\": PATH} or {\"length\": SECONDS}");
        return;
    }
    unknownFields(v, place, {"file", "length"});
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    auto file = v.find("file");
    auto length = v.find("length");
    if ((file == v.end()) == (length == v.end())) {
        error(place, "a clip has either a \"file\" or a \"length\" (a silent clip), not both");
        return;
    }
    if (length != v.end()) {
        if (!isFinite(*length) || length->get<double>() <= 0.0) {
            error(place + "/length", "a clip's length is a number of seconds above 0");
            return;
        }
        clip->length = length->get<double>();
        r_.clips[name] = std::move(clip);
        return;
    }
    if (!file->is_string()) {
        error(place + "/file", "must be a path inside the content folder");
        return;
    }
    const std::string rel = file->get<std::string>();
    std::string why;
    auto path = r_.asset(rel, why);
    if (!path) {
        error(place + "/file", why);
        return;
    }
    clip->file = rel;
    AudioFileInfo info;
    if (auto cached = r_.audioCache ? r_.audioCache->find(rel) : AudioFileCache::iterator{};
        r_.audioCache && cached != r_.audioCache->end()) {
        info = cached->second;
    } else {
        std::string fault;
        auto read = readAudioFileInfo(*path, fault);
        if (!read) {
            error(place + "/file", "cannot read audio '" + rel + "': " + fault);
            return;
        }
        info = *read;
        if (r_.audioCache) r_.audioCache->emplace(rel, info);
    }
    clip->length = info.length;
    clip->sampleRate = info.sampleRate;
    clip->channels = info.channels;
    r_.clips[name] = std::move(clip);
}

bool Parser::transform(const json& v, const std::string& place, Transform& out) {
    if (!v.is_object()) {
        error(place, "a transform is an object {x, y, scale, rotation, opacity}");
        return false;
    }
    unknownFields(v, place, {"x", "y", "scale", "rotation", "opacity"});
    bool ok = true;
    auto num = [&](const char* key, float& field) {
        auto it = v.find(key);
        if (it == v.end()) return;
        if (!isFinite(*it)) {
            error(place + "/" + key, "must be a number");
            ok = false;
            return;
        }
        field = it->get<float>();
    };
    num("x", out.x);
    num("y", out.y);
    num("rotation", out.rotation);
    num("opacity", out.opacity);
    if (out.opacity < 0.0f || out.opacity > 1.0f) {
        error(place + "/opacity", "must be between 0 and 1");
        ok = false;
    }
    if (auto s = v.find("scale"); s != v.end()) {
        if (isFinite(*s)) {
            const float k = s->get<float>();
            out.scale = {k, k, k};
        } else if (s->is_array() && s->size() == 3 && std::all_of(s->begin(), s->end(), [&](const json& e) { return isFinite(e); })) {
            out.scale = {(*s)[0].get<float>(), (*s)[1].get<float>(), (*s)[2].get<float>()};
        } else {
            error(place + "/scale", "must be a number or [x, y, z]");
            ok = false;
        }
    }
    return ok;
}

void Parser::collect(const json& objects, const std::string& place, const std::string& parentPath, int depth) {
    if (!objects.is_array()) {
        error(place, "must be an array of objects");
        return;
    }
    if (depth > kMaxDepth) {
        error(place, "objects are nested more than " + std::to_string(kMaxDepth) + " deep");
        return;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const json& o = objects[i];
        const std::string op = place + "/" + std::to_string(i);
        if (!o.is_object()) {
            error(op, "an object is {name, active, transform, components, children}");
            continue;
        }
        unknownFields(o, op, {"name", "active", "transform", "components", "children"});
        auto name = o.find("name");
        if (name == o.end() || !name->is_string() || name->get<std::string>().empty() ||
            name->get<std::string>().find('/') != std::string::npos) {
            error(op + "/name", "an object needs a name: a non-empty text without '/'");
            continue;
        }
        const std::string path = parentPath.empty() ? name->get<std::string>() : parentPath + "/" + name->get<std::string>();
        auto& info = r_.objects[path];
        ++info.count;
        if (auto a = o.find("active"); a != o.end() && !a->is_boolean()) error(op + "/active", "must be true or false");
        if (auto t = o.find("transform"); t != o.end()) {
            Transform scratch;
            transform(*t, op + "/transform", scratch);
        }
        if (auto cs = o.find("components"); cs != o.end()) {
            if (!cs->is_array()) {
                error(op + "/components", "must be an array");
            } else {
                for (std::size_t k = 0; k < cs->size(); ++k) {
                    const json& c = (*cs)[k];
                    auto type = c.is_object() ? c.find("type") : c.end();
                    if (!c.is_object() || type == c.end() || !type->is_string()) {
                        error(op + "/components/" + std::to_string(k), "a component is an object with a \"type\"");
                        continue;
                    }
                    const std::string typeName = type->get<std::string>();
                    if (!r_.registry.find(typeName)) {
                        error(path, "unknown component type '" + typeName + "'");
                        continue;
                    }
                    info.componentTypes.push_back(typeName);
                }
            }
        }
        if (auto ch = o.find("children"); ch != o.end()) collect(*ch, op + "/children", path, depth + 1);
    }
}

void Parser::build(const json& objects, const std::string& place, const std::string& parentPath,
                   std::vector<ObjectBlueprint>& out) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const json& o = objects[i];
        const std::string op = place + "/" + std::to_string(i);
        ObjectBlueprint bp;
        bp.name = o["name"].get<std::string>();
        const std::string path = parentPath.empty() ? bp.name : parentPath + "/" + bp.name;
        if (auto a = o.find("active"); a != o.end()) bp.active = a->get<bool>();
        if (auto t = o.find("transform"); t != o.end()) transform(*t, op + "/transform", bp.transform);
        if (auto cs = o.find("components"); cs != o.end()) {
            for (std::size_t k = 0; k < cs->size(); ++k) {
                const json& c = (*cs)[k];
                const std::string typeName = c["type"].get<std::string>();
                const ComponentType* type = r_.registry.find(typeName);
                SettingsReader reader(r_, c, path, path + " [" + typeName + "]");
                ComponentBlueprint cb = type->parse(reader);
                reader.finish();
                if (cb.make) bp.components.push_back(std::move(cb));
            }
        }
        if (auto ch = o.find("children"); ch != o.end()) build(*ch, op + "/children", path, bp.children);
        out.push_back(std::move(bp));
    }
}

// Reads a scene file only as far as its top-level "scene" name (written first by the generator), so
// listing a content folder does not parse every scene in full. Nothing when the file is malformed
// before it, or has no such name.
struct SceneNameReader : nlohmann::json_sax<json> {
    int depth = 0;
    bool nameNext = false;
    bool malformed = false;
    std::optional<std::string> name;

    bool value() {
        nameNext = false;
        return true;
    }
    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool string(string_t& text) override {
        if (nameNext) {
            name = text;
            return false;  // found: stop reading
        }
        return value();
    }
    bool start_object(std::size_t) override {
        nameNext = false;
        ++depth;
        return true;
    }
    bool end_object() override {
        --depth;
        return depth > 0;  // the top-level object ended without a name
    }
    bool start_array(std::size_t) override {
        nameNext = false;
        ++depth;
        return depth > 1;  // a top-level array is no scene
    }
    bool end_array() override {
        --depth;
        return true;
    }
    bool key(string_t& k) override {
        nameNext = depth == 1 && k == "scene";
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        malformed = true;
        return false;
    }
};

std::optional<std::string> sceneNameOf(std::string_view text) {
    SceneNameReader reader;
    json::sax_parse(text, &reader, json::input_format_t::json, false);
    if (reader.malformed) return std::nullopt;
    return reader.name;
}

}  // namespace

std::optional<AudioFileInfo> readAudioFileInfo(const fs::path& path, std::string& why) {
#if LL_HAVE_SNDFILE
    SF_INFO sf{};
    SNDFILE* snd = sf_open(path.string().c_str(), SFM_READ, &sf);
    if (!snd) {
        why = sf_strerror(nullptr);
        return std::nullopt;
    }
    sf_close(snd);
    if (sf.samplerate <= 0 || sf.frames <= 0) {
        why = "it holds no sound";
        return std::nullopt;
    }
    return AudioFileInfo{static_cast<double>(sf.frames) / sf.samplerate, sf.samplerate, sf.channels};
#else
    (void)path;
    why = "this build reads audio lengths only from the audio index";
    return std::nullopt;
#endif
}

const SceneFileReader::ObjectInfo* SceneFileReader::object(std::string_view path, std::string& why) const {
    auto it = objects.find(path);
    if (it == objects.end()) {
        why = "no object '" + std::string(path) + "' in this scene";
        return nullptr;
    }
    if (it->second.count > 1) {
        why = "'" + std::string(path) + "' names " + std::to_string(it->second.count) + " objects; rename one";
        return nullptr;
    }
    return &it->second;
}

namespace {

// resolveAssetPath with the content folder's canonical form given (null when it has none).
std::optional<fs::path> resolveAssetPathIn(const fs::path& contentDir, const fs::path* base, std::string_view relative,
                                           std::string& why) {
    if (std::any_of(relative.begin(), relative.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        why = "asset path " + json(std::string(relative)).dump() + " has a control character in it";
        return std::nullopt;
    }
    const fs::path rel(relative);
    if (relative.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
        why = "asset path '" + std::string(relative) + "' must be relative to the content folder";
        return std::nullopt;
    }
    for (const auto& part : rel.lexically_normal())
        if (part == "..") {
            why = "asset path '" + std::string(relative) + "' leaves the content folder";
            return std::nullopt;
        }
    std::error_code ec;
    const fs::path full = base ? fs::weakly_canonical(contentDir / rel, ec) : fs::path();
    if (!base || ec) {
        why = "asset '" + std::string(relative) + "' cannot be resolved";
        return std::nullopt;
    }
    auto [b, f] = std::mismatch(base->begin(), base->end(), full.begin(), full.end());
    if (b != base->end()) {
        why = "asset path '" + std::string(relative) + "' leads outside the content folder";
        return std::nullopt;
    }
    if (!fs::is_regular_file(full, ec)) {
        why = "asset '" + std::string(relative) + "' does not exist";
        return std::nullopt;
    }
    return full;
}

}  // namespace

std::optional<fs::path> resolveAssetPath(const fs::path& contentDir, std::string_view relative, std::string& why) {
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(contentDir, ec);
    return resolveAssetPathIn(contentDir, ec ? nullptr : &base, relative, why);
}

std::optional<fs::path> SceneFileReader::asset(std::string_view relative, std::string& why) {
    if (!canonicalContentDir_) {
        std::error_code ec;
        canonicalContentDir_ = fs::weakly_canonical(contentDir, ec);
        if (ec) canonicalContentDir_ = fs::path();
    }
    auto it = assets_.find(relative);
    if (it == assets_.end()) {
        ResolvedAsset resolved;
        const fs::path* base = canonicalContentDir_->empty() ? nullptr : &*canonicalContentDir_;
        resolved.path = resolveAssetPathIn(contentDir, base, relative, resolved.why);
        it = assets_.emplace(std::string(relative), std::move(resolved)).first;
    }
    if (!it->second.path) why = it->second.why;
    return it->second.path;
}

SceneLoad parseScene(std::string_view text, const std::string& file, const fs::path& contentDir,
                     const ComponentRegistry& registry, AudioFileCache* audioCache) {
    SceneFileReader reader(file, contentDir, registry, audioCache);
    Parser parser(reader, text);
    SceneLoad load;
    auto scene = parser.run();
    if (reader.faults.empty())
        load.blueprint = std::move(scene);
    else
        load.errors = reader.faults.lines();
    return load;
}

std::optional<std::string> readTextFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ContentScenes::ContentScenes(fs::path contentDir, const ComponentRegistry& registry)
    : contentDir_(std::move(contentDir)), registry_(registry) {
    std::error_code ec;
    const fs::path dir = contentDir_ / "scenes";
    std::vector<fs::path> files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    if (ec) errors_.push_back(dir.string() + ": (folder): cannot read the scenes folder: " + ec.message());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        const std::string label = displayName(f);
        auto text = readTextFile(f);
        if (!text) {
            errors_.push_back(label + ": (file): cannot be read");
            continue;
        }
        // Only the name is needed here; the whole file is checked when it is loaded.
        std::optional<std::string> name = sceneNameOf(*text);
        if (!name) {
            files_.emplace(label, f);  // loading it by file name reports its faults
            continue;
        }
        const std::string sceneName = *name;
        auto [it, fresh] = files_.emplace(sceneName, f);
        if (!fresh)
            errors_.push_back(label + ": /scene: the scene name '" + sceneName + "' is taken by " +
                              displayName(it->second));
    }
    // Clip lengths come from the folder's audio index, which audio-index writes from the files
    // themselves and `check` compares with them: reading every file's header at each load would
    // cost half a millisecond a file, and a build without an audio library (WebAssembly) cannot.
    // A file the index lacks is read directly.
    if (auto index = readTextFile(contentDir_ / kAudioIndexFile)) {
        std::vector<std::string> faults;
        audioCache_ = audioCacheFromIndex(parseAudioIndex(*index, std::string(kAudioIndexFile), faults));
        errors_.insert(errors_.end(), faults.begin(), faults.end());
    }
}

std::string ContentScenes::displayName(const fs::path& file) const {
    std::error_code ec;
    fs::path rel = fs::relative(file, contentDir_, ec);
    return ec || rel.empty() ? file.string() : rel.generic_string();
}

std::vector<std::string> ContentScenes::sceneNames() const {
    std::vector<std::string> names;
    for (const auto& [name, file] : files_) names.push_back(name);
    return names;
}

fs::path ContentScenes::fileOf(std::string_view name) const {
    auto it = files_.find(name);
    return it == files_.end() ? fs::path() : it->second;
}

SceneLoad ContentScenes::loadNow(std::string_view name) {
    SceneLoad load;
    auto it = files_.find(name);
    if (it == files_.end()) {
        load.errors.push_back("scenes: " + std::string(name) + ": no scene of that name in " + contentDir_.string());
        return load;
    }
    const std::string label = displayName(it->second);
    auto text = readTextFile(it->second);
    if (!text) {
        load.errors.push_back(label + ": (file): cannot be read");
        return load;
    }
    return parseScene(*text, label, contentDir_, registry_, &audioCache_);
}

}  // namespace ll

/*
 * Reads the object tree of a scene in two recursive walks over the same JSON. The first checks the
 * shape of each object and records its path, how often that path occurs and its component types;
 * the second builds the blueprints and lets each component type parse its own settings. References
 * between components are looked up in the first walk's table, so an object may refer to one that
 * stands later in the file. Both walks share one buffer for the JSON place and one for the object
 * path, which scoped steps lengthen and cut back.
 */
#include <algorithm>
#include <charconv>

#include "content/SceneParts.h"
#include "content/SettingsReader.h"

namespace ll {

namespace {

// The root array has depth 0, so an array at depth 64 is still read and one at depth 65 is
// reported and not entered. This bounds the recursion of buildObjects too, which has no check of
// its own.
constexpr int kMaxDepth = 64;

// Whether a script's "tap TARGET" can name an object of this name: a script line is trimmed of
// blanks, a '#' after a blank starts its comment, and it holds no control character.
bool scriptCanName(std::string_view name) {
    // The name must not be empty, since front() and back() are read at once; collectObjects tests
    // that first. Inside a name a blank is fine: "a b" and "a#b" pass, "a #b" does not.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (blank(name.front()) || blank(name.back()) || name.front() == '#') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Unsigned, so that the bytes of UTF-8 letters, 0x80 and up, do not count as below 0x20.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
        // i is at least 1 here, because a name that starts with '#' was refused above.
        if (c == '#' && blank(name[i - 1])) return false;
    }
    return true;
}

// Fields that are absent or of the wrong type keep the value `out` came with. Reading goes on
// after a fault, so one pass reports all the bad fields; the callers go by r.faults, not by the
// result.
bool readTransform(SceneFileReader& r, const JsonValue& v, const std::string& place, Transform& out) {
    if (!v.is_object()) {
        r.faults.error(place, "a transform is an object {x, y, scale, rotation, opacity}");
        return false;
    }
    reportUnknownFields(r, v, place, {"x", "y", "scale", "rotation", "opacity"});
    bool ok = true;
    auto num = [&](const char* key, float& field) {
        auto it = v.find(key);
        if (it == v.end()) return;
        if (!isFloatNumber(*it)) {
            r.faults.error(place + "/" + key, "must be a number");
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
        r.faults.error(place + "/opacity", "must be between 0 and 1");
        ok = false;
    }
    // One number scales all three axes alike: 2 becomes {2, 2, 2}. An array must hold exactly
    // three numbers.
    if (auto s = v.find("scale"); s != v.end()) {
        if (isFloatNumber(*s)) {
            const float k = s->get<float>();
            out.scale = {k, k, k};
        } else if (s->is_array() && s->size() == 3 &&
                   std::all_of(s->begin(), s->end(), [&](const JsonValue& e) { return isFloatNumber(e); })) {
            out.scale = {(*s)[0].get<float>(), (*s)[1].get<float>(), (*s)[2].get<float>()};
        } else {
            r.faults.error(place + "/scale", "must be a number or [x, y, z]");
            ok = false;
        }
    }
    return ok;
}

}  // namespace

const SceneFileReader::ObjectInfo* SceneFileReader::object(std::string_view path, std::string& why) const {
    auto it = objects.find(path);
    if (it == objects.end()) {
        why = "no object '" + std::string(path) + "' in this scene";
        return nullptr;
    }
    // Two siblings of the same name share one entry, with their component types pooled in it. That
    // is a fault only when something refers to the path, and the pooled types are never handed
    // out.
    if (it->second.count > 1) {
        why = "'" + std::string(path) + "' names " + std::to_string(it->second.count) + " objects; rename one";
        return nullptr;
    }
    return &it->second;
}

namespace {

// Adds "/PART" to a place (or a path) for as long as it lives, and takes it off again: the places
// of a whole file are written into one buffer, and copied only into a message.
class PlaceStep {
public:
    // Keeps the length from before the step, and the destructor cuts back to it: "/objects" (8)
    // grows to "/objects/3" and returns to 8. Steps on one buffer must therefore end in the
    // reverse order of their making, as scoped locals do. A separator of '\0' adds none.
    PlaceStep(std::string& place, std::string_view part, char separator = '/') : place_(place), size_(place.size()) {
        if (separator) place_ += separator;
        place_ += part;
    }
    PlaceStep(std::string& place, std::size_t index) : place_(place), size_(place.size()) {
        // A 64-bit index has at most 20 digits, so to_chars cannot run out of room.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
        place_ += '/';
        place_.append(digits, end);
    }
    PlaceStep(const PlaceStep&) = delete;
    PlaceStep& operator=(const PlaceStep&) = delete;
    ~PlaceStep() { place_.resize(size_); }

private:
    std::string& place_;
    std::size_t size_;
};

// An object's path below its parent's (a root's is its name).
class PathStep : public PlaceStep {
public:
    PathStep(std::string& path, std::string_view name) : PlaceStep(path, name, path.empty() ? '\0' : '/') {}
};

}  // namespace

void collectObjects(SceneFileReader& r, const JsonValue& objects, std::string& place, std::string& path, int depth) {
    if (!objects.is_array()) {
        r.faults.error(place, "must be an array of objects");
        return;
    }
    if (depth > kMaxDepth) {
        r.faults.error(place, "objects are nested more than " + std::to_string(kMaxDepth) + " deep");
        return;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const JsonValue& o = objects[i];
        // Being a local of the loop body, the step is also undone by each `continue` below.
        const PlaceStep op(place, i);
        if (!o.is_object()) {
            r.faults.error(place, "an object is {name, active, transform, components, children}");
            continue;
        }
        reportUnknownFields(r, o, place, {"name", "active", "transform", "components", "children"});
        auto name = o.find("name");
        if (name == o.end() || !name->is_string() || name->text().empty() ||
            name->text().find('/') != std::string_view::npos) {
            r.faults.error(place + "/name", "an object needs a name: a non-empty text without '/'");
            continue;
        }
        if (!scriptCanName(name->text())) {
            r.faults.error(place + "/name", "a name with a blank at either end, a blank before '#', a '#' first or a "
                                            "control character cannot be named in a script");
            continue;
        }
        // Taken only once the name is known to be sound, so a refused object adds no path, and its
        // components and children are not looked at.
        const PathStep objectPath(path, name->text());
        auto& info = r.objects[path];
        ++info.count;
        if (auto a = o.find("active"); a != o.end() && !a->is_boolean())
            r.faults.error(place + "/active", "must be true or false");
        if (auto t = o.find("transform"); t != o.end()) {
            const PlaceStep tp(place, "transform");
            // Read only for its faults; buildObjects reads the transform again into the blueprint.
            Transform scratch;
            readTransform(r, *t, place, scratch);
        }
        if (auto cs = o.find("components"); cs != o.end()) {
            if (!cs->is_array()) {
                r.faults.error(place + "/components", "must be an array");
            } else {
                for (std::size_t k = 0; k < cs->size(); ++k) {
                    const JsonValue& c = (*cs)[k];
                    // For a value that is not an object, c.end() merely fills the variable: the
                    // test below asks is_object first and never looks at it.
                    auto type = c.is_object() ? c.find("type") : c.end();
                    if (!c.is_object() || type == c.end() || !type->is_string()) {
                        r.faults.error(place + "/components/" + std::to_string(k),
                                       "a component is an object with a \"type\"");
                        continue;
                    }
                    const std::string_view typeName = type->text();
                    // Types missing from the registry stop the load before buildObjects, which
                    // uses the registry's answer without a null test.
                    if (!r.registry.find(typeName)) {
                        r.faults.error(path, "unknown component type '" + std::string(typeName) + "'");
                        continue;
                    }
                    info.componentTypes.push_back(typeName);
                }
            }
        }
        if (auto ch = o.find("children"); ch != o.end()) {
            const PlaceStep cp(place, "children");
            collectObjects(r, *ch, place, path, depth + 1);
        }
    }
}

// Relies on collectObjects having passed the same JSON without a fault. New faults can still come
// from component settings, which are first read here, so the caller has to look at r.faults again
// afterwards.
void buildObjects(SceneFileReader& r, const JsonValue& objects, std::string& place, std::string& path,
                  std::vector<ObjectBlueprint>& out) {
    out.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const JsonValue& o = objects[i];
        const PlaceStep op(place, i);
        ObjectBlueprint bp;
        bp.name = o["name"].get<std::string>();
        // The step copies the name into `path` and keeps only a length, so moving bp away at the
        // end of the loop body does not disturb it.
        const PathStep objectPath(path, bp.name);
        if (auto a = o.find("active"); a != o.end()) bp.active = a->get<bool>();
        if (auto t = o.find("transform"); t != o.end()) {
            const PlaceStep tp(place, "transform");
            readTransform(r, *t, place, bp.transform);
        }
        if (auto cs = o.find("components"); cs != o.end()) {
            for (const JsonValue& c : *cs) {
                const std::string_view typeName = c["type"].text();
                const ComponentType* type = r.registry.find(typeName);
                // The reader holds a view of `path`, which must not change while the reader lives.
                // Children lengthen that buffer, so they are built after this loop.
                SettingsReader reader(r, c, path, typeName);
                ComponentBlueprint cb = type->parse(reader);
                // Has to follow parse: a field counts as unknown when no getter has asked for it
                // by now.
                reader.finish();
                // A component without a make function is left out of the object; whether the scene
                // loads depends on r.faults alone.
                if (cb.make) bp.components.push_back(std::move(cb));
            }
        }
        if (auto ch = o.find("children"); ch != o.end()) {
            const PlaceStep cp(place, "children");
            buildObjects(r, *ch, place, path, bp.children);
        }
        out.push_back(std::move(bp));
    }
}

}  // namespace ll

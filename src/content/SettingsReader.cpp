/*
 * Gives a component's parse function typed access to its JSON settings and records what is wrong
 * with them. Getters go through markRead, which notes the position of the field, and finish
 * reports the positions left over. Names of objects, controllers, clips and assets are resolved
 * against the SceneFileReader, so its tables must be filled before settings are read. A getter
 * that fails records a fault and returns a fallback or an empty result, so parsing can go on and
 * find more.
 */
#include "content/SettingsReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "content/SceneFileReader.h"
#include "host/Object.h"

namespace ll {

bool isFloatNumber(const JsonValue& v) {
    // Compared as a double, before any narrowing: 1e39 is finite as a double but lies beyond the
    // largest float, about 3.4e38.
    return v.is_number() && std::isfinite(v.get<double>()) &&
           std::fabs(v.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}

bool isPositiveFloat(const JsonValue& v) { return isFloatNumber(v) && v.get<float>() > 0.0f; }

SettingsReader::SettingsReader(SceneFileReader& file, const JsonValue& settings, std::string_view objectPath,
                               std::string_view typeName)
    : file_(file), settings_(settings), objectPath_(objectPath), typeName_(typeName) {
    // With 70 fields, 0 to 63 are bits of readFirst_ and 64 to 69 become entries 0 to 5 here. Most
    // components need no allocation at all.
    if (settings.size() > 64) readMore_.resize(settings.size() - 64);
    // The type was already used to choose the parse function, so finish must not report it as
    // unknown.
    markRead("type");
}

void SettingsReader::setRead(std::size_t field) {
    if (field < 64)
        readFirst_ |= std::uint64_t{1} << field;
    else
        readMore_[field - 64] = true;
}

bool SettingsReader::wasRead(std::size_t field) const {
    return field < 64 ? (readFirst_ >> field & 1) != 0 : readMore_[field - 64];
}

// Does not mark the field: one that is tested only this way is still reported by finish.
bool SettingsReader::has(std::string_view key) const { return settings_.contains(key); }

const JsonValue* SettingsReader::markRead(std::string_view key) {
    const JsonValue* v = settings_.find(key);
    if (v == settings_.end()) return nullptr;
    // The distance from the first field is the field's index, the same one that finish passes to
    // keyAt.
    setRead(static_cast<std::size_t>(v - settings_.begin()));
    return v;
}

std::string SettingsReader::place() const {
    std::string p(objectPath_);
    p += " [";
    p += typeName_;
    p += ']';
    return p;
}

void SettingsReader::error(std::string_view message) { file_.faults.error(place(), message); }

void SettingsReader::error(std::string_view key, std::string_view message) {
    std::string m(key);
    m += ": ";
    m += message;
    error(m);
}

// Null means either that the field is absent, which is not reported here, or that it has the wrong
// type, which is. Getters for required fields therefore ask has() before adding "is missing", so a
// wrong type gives one message and not two. A field of the wrong type still counts as read. For
// numbers any JSON number in range will do, so 3 is as good as 3.0.
const JsonValue* SettingsReader::field(std::string_view key, JsonValue::value_t expected, const char* what) {
    const JsonValue* it = markRead(key);
    if (!it) return nullptr;
    // Numbers end up in floats: one beyond a float's range is no number here.
    const bool ok = expected == JsonValue::value_t::number_float ? isFloatNumber(*it) : it->type() == expected;
    if (!ok) {
        error(key, std::string("must be ") + what);
        return nullptr;
    }
    return &*it;
}

// The fallback also stands in for a value of the wrong type, with the fault recorded; the same
// holds for flag and text.
float SettingsReader::number(std::string_view key, float fallback) {
    const JsonValue* v = field(key, JsonValue::value_t::number_float, "a number");
    return v ? v->get<float>() : fallback;
}

bool SettingsReader::flag(std::string_view key, bool fallback) {
    const JsonValue* v = field(key, JsonValue::value_t::boolean, "true or false");
    return v ? v->get<bool>() : fallback;
}

std::string SettingsReader::text(std::string_view key, std::string fallback) {
    const JsonValue* v = field(key, JsonValue::value_t::string, "a text");
    return v ? v->get<std::string>() : std::move(fallback);
}

// No check of the type is made, so the caller must test the value's kind itself.
const JsonValue* SettingsReader::raw(std::string_view key) { return markRead(key); }

std::optional<std::string> SettingsReader::objectRef(std::string_view key) {
    const JsonValue* v = field(key, JsonValue::value_t::string, "an object path");
    if (!v) {
        if (!has(key)) error(key, "is missing");
        return std::nullopt;
    }
    std::string path = v->get<std::string>();
    std::string why;
    if (!file_.object(path, why)) {
        error(key, why);
        return std::nullopt;
    }
    return path;
}

std::optional<std::string> SettingsReader::componentRef(std::string_view key, std::string_view typeName) {
    auto path = objectRef(key);
    if (!path) return std::nullopt;
    std::string why;
    // Cannot be null: objectRef has just found exactly one object at this path.
    const auto* info = file_.object(*path, why);
    if (std::find(info->componentTypes.begin(), info->componentTypes.end(), typeName) == info->componentTypes.end()) {
        error(key, "'" + *path + "' has no " + std::string(typeName));
        return std::nullopt;
    }
    return path;
}

std::shared_ptr<const AnimatorController> SettingsReader::controller(std::string_view key) {
    const JsonValue* v = field(key, JsonValue::value_t::string, "the name of a controller");
    if (!v) {
        if (!has(key)) error(key, "is missing");
        return nullptr;
    }
    auto it = file_.controllers.find(v->get<std::string>());
    if (it == file_.controllers.end()) {
        error(key, "no controller '" + v->get<std::string>() + "' in \"controllers\"");
        return nullptr;
    }
    return it->second;
}

std::shared_ptr<const AudioClip> SettingsReader::clip(std::string_view key) {
    const JsonValue* v = field(key, JsonValue::value_t::string, "the name of a clip");
    if (!v) {
        if (!has(key)) error(key, "is missing");
        return nullptr;
    }
    auto it = file_.clips.find(v->get<std::string>());
    if (it == file_.clips.end()) {
        error(key, "no clip '" + v->get<std::string>() + "' in \"clips\"");
        return nullptr;
    }
    return it->second;
}

std::optional<std::string> SettingsReader::assetPath(std::string_view key) {
    const JsonValue* v = field(key, JsonValue::value_t::string, "a path inside the content folder");
    if (!v) {
        if (!has(key)) error(key, "is missing");
        return std::nullopt;
    }
    std::string why;
    if (!file_.asset(v->get<std::string>(), why)) {
        error(key, why);
        return std::nullopt;
    }
    return v->get<std::string>();
}

// Works in two stages. Everything that can be checked from the file is checked now, while faults
// can still be reported; the returned function runs later, when the objects exist, and only looks
// them up. An absent binding gives an empty function without a fault.
std::function<void(Button&, const SceneIndex&)> SettingsReader::binding(std::string_view key) {
    const JsonValue* v = field(key, JsonValue::value_t::object, "an object {target, component, operation, argument}");
    if (!v) return nullptr;
    const std::string k(key);
    // Empty both for an absent field and for one that is not a text; only the second is reported
    // here, under a name such as "KEY.target".
    auto text = [&](const char* name) -> std::optional<std::string> {
        auto it = v->find(name);
        if (it == v->end()) return std::nullopt;
        if (!it->is_string()) {
            error(k + "." + name, "must be a text");
            return std::nullopt;
        }
        return it->get<std::string>();
    };
    // finish looks only at the top level of the settings, so stray fields inside the binding have
    // to be caught here.
    for (const auto& [name, value] : v->items())
        if (name != "target" && name != "component" && name != "operation" && name != "argument")
            error(k + "." + std::string(name), "unknown field");
    auto target = text("target");
    auto component = text("component");
    auto operationName = text("operation");
    auto argument = text("argument");
    if (!target || !component || !operationName) {
        error(key, "needs \"target\", \"component\" and \"operation\"");
        return nullptr;
    }
    std::string why;
    const auto* info = file_.object(*target, why);
    if (!info) {
        error(k + ".target", why);
        return nullptr;
    }
    if (std::find(info->componentTypes.begin(), info->componentTypes.end(), *component) == info->componentTypes.end()) {
        error(k + ".component", "'" + *target + "' has no " + *component);
        return nullptr;
    }
    const ComponentType* type = file_.registry.find(*component);
    const Operation* op = type ? type->findOperation(*operationName) : nullptr;
    if (!op) {
        error(k + ".operation", "'" + *operationName + "' is not an operation of " + *component);
        return nullptr;
    }
    // The argument must be there exactly when the operation takes an object; either mismatch is a
    // fault.
    if (op->takesObject && !argument) {
        error(k + ".argument", *component + "." + *operationName + " needs an object argument");
        return nullptr;
    }
    if (!op->takesObject && argument) {
        error(k + ".argument", *component + "." + *operationName + " takes no argument");
        return nullptr;
    }
    if (argument && !file_.object(*argument, why)) {
        error(k + ".argument", why);
        return nullptr;
    }
    // The texts are captured as copies, because the function outlives this reader and the JSON.
    // `op` stays a plain pointer, so the operation it points to must live as long as the binding.
    // The lookups inside go without null tests and rest on the checks above.
    return [target = *target, component = *component, op, argument](Button& button, const SceneIndex& index) {
        BoundOperation b;
        b.target = index.find(target)->getByTypeName(component);
        b.operation = op;
        if (argument) b.argument = index.find(*argument);
        button.bind(std::move(b));
    };
}

// Call it once, after the last getter; a second call would report the same fields again.
void SettingsReader::finish() {
    for (std::size_t i = 0; i < settings_.size(); ++i)
        if (!wasRead(i)) error(settings_.keyAt(i), "unknown field");
}

}  // namespace ll

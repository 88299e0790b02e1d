#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/JsonValue.h"

#include "host/Animator.h"
#include "host/AudioSource.h"
#include "host/Button.h"
#include "host/Diagnostics.h"
#include "host/SceneBlueprint.h"

namespace ll {

class SceneFileReader;

// A number that a float holds (every number of a scene file ends up in one): finite, within a
// float's range.
bool isFloatNumber(const JsonValue& v);
// The same, and above 0 as a float too: 1e-50 is above 0 but becomes 0 in a float.
bool isPositiveFloat(const JsonValue& v);

// The settings of one component in a scene file, as its type's parse function reads them. Every
// getter marks its field as read; fields nobody read are reported as unknown. Faults are reported
// with the component's place (the object path and the JSON location).
class SettingsReader {
public:
    // `objectPath` and `typeName` (which name the component in messages) must outlive the reader.
    SettingsReader(SceneFileReader& file, const JsonValue& settings, std::string_view objectPath,
                   std::string_view typeName);

    bool has(std::string_view key) const;

    float number(std::string_view key, float fallback);
    bool flag(std::string_view key, bool fallback);
    std::string text(std::string_view key, std::string fallback);
    // The raw value, for settings with structure of their own (pictures, clips); null when absent.
    const JsonValue* raw(std::string_view key);

    // An object of this scene by path from the scene root; reported when it does not exist.
    std::optional<std::string> objectRef(std::string_view key);
    // The same, where the object must carry a component of the given type in the file.
    std::optional<std::string> componentRef(std::string_view key, std::string_view typeName);
    // A controller or a clip of the file's "controllers" or "clips" by name; reported when unknown.
    std::shared_ptr<const AnimatorController> controller(std::string_view key);
    std::shared_ptr<const AudioClip> clip(std::string_view key);
    // A file of the content folder by its relative path (a picture); reported when it is missing or
    // the path leads outside the folder. Returns the relative path as written.
    std::optional<std::string> assetPath(std::string_view key);

    // A button binding {"target", "component", "operation", "argument"?}: returns a link step that
    // binds the button once the scene's objects exist.
    std::function<void(Button&, const SceneIndex&)> binding(std::string_view key);

    void error(std::string_view message);
    void error(std::string_view key, std::string_view message);

    // Reports every field that no getter read.
    void finish();

private:
    const JsonValue* field(std::string_view key, JsonValue::value_t expected, const char* what);
    // The field of that key, marked as read; null when there is none.
    const JsonValue* markRead(std::string_view key);
    // "OBJECT [TYPE]", where a fault of these settings is.
    std::string place() const;

    SceneFileReader& file_;
    const JsonValue& settings_;
    std::string_view objectPath_;
    std::string_view typeName_;
    // Which fields were read, by their place in the settings (in key order): the first 64 as bits
    // of a number, any more (rare) beside it.
    std::uint64_t readFirst_ = 0;
    std::vector<bool> readMore_;
    void setRead(std::size_t field);
    bool wasRead(std::size_t field) const;
};

}  // namespace ll

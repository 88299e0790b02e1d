#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json/JsonValue.h"

namespace ll {

// Where a JSON text is wrong ("line 3, column 7", or the path of a key, "/clips/a") and what is
// wrong there.
struct JsonFault {
    std::string place;
    std::string message;
};

// Parses JSON as the content's files are written, the same on every platform and in every reader:
// no comments, and no key given twice in one object (a second "scene" would otherwise win in one
// reader and lose in another). Nothing when the text is sound; `out` then holds it (its texts may
// be views into `text`, which must outlive it).
// A sound text is read by the quick reader (content/QuickJson.h); any other is read again by the
// thorough one, which finds and tells the fault.
std::optional<JsonFault> parseStrictJson(std::string_view text, JsonDocument& out);

// The thorough reader alone: what parseStrictJson gives, however slowly.
std::optional<JsonFault> parseStrictJsonThoroughly(std::string_view text, nlohmann::json& out);

}  // namespace ll

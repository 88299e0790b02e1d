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

// How numbers past a double's range (1e309) are read: as a fault, as JSON parsers do, or as an
// infinity of their sign, for a reader that drops such a field itself instead of the whole text.
enum class JsonNumbers { Finite, InfinityPastRange };

// Parses JSON as the content's files are written, the same on every platform and in every reader:
// no comments, and no key given twice in one object (a second "scene" would otherwise win in one
// reader and lose in another). Nothing when the text is sound; `out` then holds it (its texts may
// be views into `text`, which must outlive it).
// A sound text is read by the quick reader (content/QuickJson.h); any other is read again by the
// thorough one, which finds and tells the fault.
// With InfinityPastRange, a text that the quick reader leaves to the thorough one for another
// reason (a byte-order mark, very deep nesting) still has such a number refused.
std::optional<JsonFault> parseStrictJson(std::string_view text, JsonDocument& out,
                                         JsonNumbers numbers = JsonNumbers::Finite);

// The thorough reader alone: what parseStrictJson gives, however slowly.
std::optional<JsonFault> parseStrictJsonThoroughly(std::string_view text, nlohmann::json& out);

}  // namespace ll

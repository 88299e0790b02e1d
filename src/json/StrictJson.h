#pragma once

#include <optional>
#include <string>
#include <string_view>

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
// reader and lose in another). A byte-order mark at the start is passed over; a NUL byte outside a
// text ends the text. Nothing when the text is sound; `out` then holds it. Nesting of any depth is
// read without recursion.
std::optional<JsonFault> parseStrictJson(std::string_view text, JsonDocument& out,
                                         JsonNumbers numbers = JsonNumbers::Finite);

// Reads a JSON object only as far as the text of one of its top-level keys (a scene file's
// "scene", which its writer puts first), so that a listing need not read whole files. Nothing when
// the text is malformed before it, is not an object, or gives the key no text.
std::optional<std::string> leadingTopLevelText(std::string_view text, std::string_view key);

}  // namespace ll

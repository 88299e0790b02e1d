#pragma once

#include <string_view>

#include "json/JsonValue.h"

namespace ll {

// Reads a JSON text that is sound, quickly: the same document, value for value and number type for
// number type, that the thorough reader (parseStrictJson's) builds from it. False when the text is
// not sound or holds something left to the thorough reader (a whole number too large for 64 bits,
// a byte-order mark, nesting deeper than a few hundred levels); `out` is then unspecified and the
// thorough reader must read the text again, so that every fault is told in its words. Texts of the
// document may be views into `text`.
// With `infinityPastRange`, a number past a double's range (a whole one too, however long) is read
// as an infinity of its sign instead of being left to the thorough reader, which refuses it.
bool readJsonQuickly(std::string_view text, JsonDocument& out, bool infinityPastRange = false);

}  // namespace ll

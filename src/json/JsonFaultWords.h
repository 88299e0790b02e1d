#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "json/StrictJson.h"

namespace ll::jsonfault {

// What the reader was looking for when a text went wrong, which names the fault: a value, an
// object's key, the colon after a key, what follows a member or an element, or the end of the text.
enum class Wanted { Value, ObjectKey, ObjectSeparator, ObjectNext, ArrayNext, End };

// One token of a text as the fault messages see it, from its first byte.
struct Token {
    enum Kind {
        BeginArray,
        EndArray,
        BeginObject,
        EndObject,
        Colon,
        Comma,
        True,
        False,
        Null,
        Text,
        Number,
        EndOfInput,
        Bad
    };
    Kind kind = Bad;
    const char* problem = "";  // for a bad token, what is wrong with it
    std::size_t readTo = 0;    // the bytes read to decide it; one past the text when its end was read
};

// The token at `start` (blanks already passed over).
Token tokenAt(std::string_view text, std::size_t start);

// The fault of a text whose token at `start` does not fit what was wanted there. `lastTextOrNumber`
// is where the latest text or number before it began (0 when there was none); a message quotes
// what was read from there.
JsonFault unexpected(std::string_view text, std::size_t start, std::size_t lastTextOrNumber, Wanted wanted);

// A number too large for a double, as such a fault is told: `start` and `end` bound it.
JsonFault numberPastRange(std::string_view text, std::size_t start, std::size_t end);

// A text that starts with a byte of a byte-order mark but not with the whole mark.
JsonFault brokenByteOrderMark(std::string_view text);

// "line 3, column 7": where the byte before `position` is (the text's length plus one for its end).
std::string lineAndColumn(std::string_view text, std::size_t position);

}  // namespace ll::jsonfault

#pragma once

#include <string>
#include <string_view>

namespace ll {

// JSON text as the app has always written values back in messages and timelines: compact, texts
// escaped only where JSON requires it (a control character as \uXXXX in lower-case hex, unless it
// has a short escape), characters beyond ASCII as they are.
void appendJsonText(std::string& out, std::string_view text);

// A double with the fewest significant digits that read back as the same double: "1.0" and "0.5"
// for everyday magnitudes, "1e+16" and "1e-05" past them (an exponent with a sign and at least two
// digits). A number that is not finite is written as null, as JSON has no such number.
void appendJsonNumber(std::string& out, double value);

}  // namespace ll

#pragma once

#include <cstddef>
#include <string_view>

namespace ll {

// Room for the text of any float.
inline constexpr std::size_t kFloatTextSize = 48;

// Writes the fewest significant digits that read back as the same float, without an exponent for
// everyday magnitudes ("0.1", "2.5", "1000", "1e-9"), into `buffer` and returns a view of it. Made
// by hand so every platform's library gives the same bytes, and without allocating.
std::string_view floatText(float value, char (&buffer)[kFloatTextSize]);

}  // namespace ll

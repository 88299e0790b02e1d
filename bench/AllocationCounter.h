#pragma once

#include <cstdint>

namespace ll::bench {

// Heap allocations made through the global operator new since the program started (this binary
// replaces the global allocation functions to count them).
std::uint64_t allocationCount();

}  // namespace ll::bench

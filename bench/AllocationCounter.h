#pragma once

#include <cstddef>
#include <cstdint>

namespace ll::bench {

// Heap allocations made through the global operator new since the program started (this binary
// replaces the global allocation functions to count them).
std::uint64_t allocationCount();

// Watches how far the heap held through operator new grows (blocks as the allocator sized them,
// frees counted too): start, run, then stop returns the most it grew beyond where it was at the
// start. Off otherwise, since it costs time on every allocation.
void startHeapWatch();
std::size_t stopHeapWatch();

}  // namespace ll::bench

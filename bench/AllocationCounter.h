#pragma once

#include <cstdint>

namespace ll::bench {

// Heap allocations made by this program so far, counted by the replaced global operator new.
std::uint64_t allocationCount();

}  // namespace ll::bench

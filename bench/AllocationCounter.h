#pragma once

#include <cstdint>

namespace ll::bench {

// Heap allocations made by this process so far (the benchmark binary replaces operator new).
std::uint64_t allocations();

}  // namespace ll::bench

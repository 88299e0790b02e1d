/*
 * Replaces the global operator new and delete so that each goes through malloc and free with
 * bookkeeping on the way. Successful allocations are counted at all times, while byte totals move
 * only between startHeapWatch and stopHeapWatch. The state is shared by all threads in relaxed
 * atomics, and direct malloc calls pass uncounted.
 */
#include "AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::uint64_t> allocations{0};
std::atomic<bool> watching{false};
std::atomic<std::int64_t> grown{0};  // bytes allocated less bytes freed since the watch began
std::atomic<std::int64_t> most{0};

void* counted(void* p) {
    if (!p) return p;
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (watching.load(std::memory_order_relaxed)) {
        // The usable size may exceed the request; release subtracts the same measure, so a block
        // made and freed within the watch nets to zero.
        const auto size = static_cast<std::int64_t>(malloc_usable_size(p));
        const std::int64_t now = grown.fetch_add(size, std::memory_order_relaxed) + size;
        std::int64_t seen = most.load(std::memory_order_relaxed);
        // A failed exchange reloads seen: with now 150 and seen 100, another thread storing 200
        // ends the loop and 200 stays.
        while (now > seen && !most.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {}
    }
    return p;
}

void* allocate(std::size_t size) {
    // malloc(0) may return null, which would be taken here for exhausted memory.
    if (void* p = std::malloc(size ? size : 1)) return counted(p);
    throw std::bad_alloc();
}

void release(void* p) noexcept {
    // The size must be read before free. Freeing blocks older than the watch can take grown below
    // zero.
    if (p && watching.load(std::memory_order_relaxed))
        grown.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

namespace ll::bench {

std::uint64_t allocationCount() { return allocations.load(std::memory_order_relaxed); }

void startHeapWatch() {
    grown.store(0, std::memory_order_relaxed);
    most.store(0, std::memory_order_relaxed);
    watching.store(true, std::memory_order_relaxed);
}

std::size_t stopHeapWatch() {
    watching.store(false, std::memory_order_relaxed);
    // Never negative, since most starts at zero and is only raised.
    return static_cast<std::size_t>(most.load(std::memory_order_relaxed));
}

}  // namespace ll::bench

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(std::malloc(size ? size : 1)); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(std::malloc(size ? size : 1)); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

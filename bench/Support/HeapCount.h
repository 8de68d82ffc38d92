#pragma once

// Counts the heap allocations of the main thread (the device's own threads allocate as they
// please) by replacing the global operator new. Include it in one source of a benchmark only.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>

namespace HeapCount {
inline std::atomic<uint64_t> s_allocations{0};
inline const std::thread::id s_mainThread = std::this_thread::get_id();

// Allocations so far; the difference of two readings is what ran between them allocated.
inline uint64_t MainThreadAllocations() { return s_allocations.load(std::memory_order_relaxed); }
} // namespace HeapCount

void* operator new(std::size_t size) {
    if (std::this_thread::get_id() == HeapCount::s_mainThread)
        HeapCount::s_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The replaced new allocates with malloc; GCC cannot tell when it inlines them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

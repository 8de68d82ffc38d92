/*
 * Serves small blocks from malloc and large ones from 2 MiB-aligned memory, both of which end in
 * the same free.
 */
#include "Runtime/Core/SplatArrayMemory.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace Orvex {

namespace {
constexpr size_t k_HugePage = size_t(2) << 20;
}

void* SplatArrayMemory::Allocate(size_t bytes) {
    if (bytes == 0)
        return nullptr;
    if (bytes < k_HugePage) {
        void* block = std::malloc(bytes);
        if (!block)
            throw std::bad_alloc();
        return block;
    }
    if (bytes > SIZE_MAX - k_HugePage)
        throw std::bad_alloc();
    // aligned_alloc wants a size that is a multiple of the alignment, so 3 MiB becomes 4 MiB; the
    // check above keeps this sum from wrapping.
    const size_t rounded = (bytes + k_HugePage - 1) / k_HugePage * k_HugePage;
    void* block = std::aligned_alloc(k_HugePage, rounded);
    if (!block)
        throw std::bad_alloc();
    // Advice only: without huge pages the array still works, with 4 KiB faults.
    ::madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void SplatArrayMemory::Free(void* block, size_t) noexcept {
    std::free(block);
}

} // namespace Orvex

#pragma once

#include <cstddef>

namespace Orvex {

// Raw memory of SplatArray. Blocks of 2 MiB and more are aligned to 2 MiB and marked for
// transparent huge pages; the content is uninitialised. Throws std::bad_alloc when out of memory.
class SplatArrayMemory {
public:
    static void* Allocate(size_t bytes);
    // bytes must be those given to Allocate; a null block is ignored.
    static void Free(void* block, size_t bytes) noexcept;
};

} // namespace Orvex

#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Gpu/GraphicsBuffer.h"

namespace Engine {

// The scratch buffers of draw preparations (DrawPreparation), kept from frame to frame so a
// steady frame allocates nothing. One buffer per (owner buffer, rank): the rank tells apart
// several draws of one owner within a camera. A buffer grows by half again when too small and
// never shrinks while its owner lives.
class DrawScratch {
public:
    DrawScratch() = default;
    DrawScratch(const DrawScratch&) = delete;
    DrawScratch& operator=(const DrawScratch&) = delete;
    ~DrawScratch() { Clear(); }

    // A buffer of at least `bytes` bytes for the owner's draw of that rank; `owner` may be none.
    GraphicsBuffer Acquire(const GraphicsBuffer& owner, uint32_t rank, uint64_t bytes);
    // Frees the buffers whose owner was disposed, and those not acquired in the last
    // `maxIdleSweeps` sweeps; one sweep per frame.
    void Sweep(uint32_t maxIdleSweeps = 120);
    // Frees only the buffers whose owner was disposed.
    void DropOrphans();
    void Clear();

    size_t Count() const { return m_entries.size(); }

private:
    struct Entry {
        GraphicsBuffer owner;
        bool owned = false;  // had an owner when made
        uint32_t rank = 0;
        GraphicsBuffer buffer;
        uint64_t lastSweep = 0;
    };
    std::vector<Entry> m_entries;
    uint64_t m_sweep = 0;
};

} // namespace Engine

/*
 * Hands out scratch buffers by owner and rank, and frees them by owner or by age. Acquire stamps
 * an entry with the current sweep number, Sweep advances that number and drops stale entries, and
 * DropOrphans checks owners without ageing anything.
 */
#include "Engine/Rendering/DrawScratch.h"

#include <algorithm>

namespace Engine {

GraphicsBuffer DrawScratch::Acquire(const GraphicsBuffer& owner, uint32_t rank, uint64_t bytes) {
    // Rounds up to 4-byte words, at least one: 10 bytes give 13 / 4 = 3 words.
    const uint32_t words = static_cast<uint32_t>(std::max<uint64_t>((bytes + 3) / 4, 1));
    const bool owned = owner != GraphicsBuffer();
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.owned == owned && e.rank == rank && (!owned || e.owner == owner);
    });
    if (it == m_entries.end()) {
        m_entries.push_back(Entry{owner, owned, rank, {}, m_sweep});
        it = m_entries.end() - 1;
    }
    it->lastSweep = m_sweep;
    if (!it->buffer || it->buffer.Count() < words) {
        // A buffer of 100 words asked for 120 grows to 150; asked for 400, to 400.
        const uint32_t grown = it->buffer ? std::max(words, it->buffer.Count() + it->buffer.Count() / 2) : words;
        it->buffer.Dispose();
        it->buffer = GraphicsBuffer(GraphicsBuffer::Target::Structured, grown, 4, "draw scratch");
    }
    return it->buffer;
}

void DrawScratch::Sweep(uint32_t maxIdleSweeps) {
    ++m_sweep;
    std::erase_if(m_entries, [&](Entry& e) {
        // With a limit of 120, an entry last used at sweep 10 goes at sweep 131.
        const bool stale = (e.owned && !e.owner.IsValid()) || m_sweep - e.lastSweep > maxIdleSweeps;
        if (stale)
            e.buffer.Dispose();
        return stale;
    });
}

void DrawScratch::DropOrphans() {
    std::erase_if(m_entries, [](Entry& e) {
        const bool orphan = e.owned && !e.owner.IsValid();
        if (orphan)
            e.buffer.Dispose();
        return orphan;
    });
}

void DrawScratch::Clear() {
    for (Entry& e : m_entries)
        e.buffer.Dispose();
    m_entries.clear();
}

} // namespace Engine

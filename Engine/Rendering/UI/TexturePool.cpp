/*
 * Keeps a table of texture slots and packs their texels into one GPU buffer, handing out space by
 * raising m_top. In a pass, BeginPass may drop idle slots, Use records what a slot should hold,
 * and Commit gives places, uploads dirty slots and moves on to the next pass. A slot belongs to
 * the current pass when its lastPass equals m_pass. BeginPass must precede the pass's first Use,
 * because dropping slots renumbers the others, and FirstWord is settled only after Commit.
 */
#include "Engine/Rendering/UI/TexturePool.h"

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {
uint64_t LevelTexels(int width, int height, int level) {
    return uint64_t(std::max(width >> level, 1)) * uint64_t(std::max(height >> level, 1));
}

// Counts until both sides have shifted to 0: 8 x 2 has four levels, 8 x 2, 4 x 1, 2 x 1 and 1 x 1,
// which as RGBA take 16 + 4 + 2 + 1 = 23 words.
int LevelCount(int width, int height) {
    int levels = 1;
    while ((width >> levels) > 0 || (height >> levels) > 0)
        ++levels;
    return levels;
}

uint32_t WordsOf(TexturePool::Kind kind, int width, int height) {
    if (kind == TexturePool::Kind::Coverage)
        return uint32_t((LevelTexels(width, height, 0) + 3) / 4);
    uint64_t texels = 0;
    for (int level = 0; level < LevelCount(width, height); ++level)
        texels += LevelTexels(width, height, level);
    return uint32_t(texels);
}

// Each smaller level: the mean of the 2 x 2 texels above it (an odd edge repeats its last).
void MakeLevels(uint32_t* words, int width, int height) {
    uint32_t* above = words;
    for (int level = 1; level < LevelCount(width, height); ++level) {
        const int aw = std::max(width >> (level - 1), 1), ah = std::max(height >> (level - 1), 1);
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
        // Levels lie back to back with no padding, the same sum WordsOf makes, so the last one
        // ends exactly at the slot's word count.
        uint32_t* out = above + size_t(aw) * size_t(ah);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The clamp matters where the level above is only 1 texel wide or high: its one
                // column or row is then read twice.
                const int x0 = std::min(2 * x, aw - 1), x1 = std::min(2 * x + 1, aw - 1);
                const int y0 = std::min(2 * y, ah - 1), y1 = std::min(2 * y + 1, ah - 1);
                const uint32_t t[4] = {above[y0 * aw + x0], above[y0 * aw + x1], above[y1 * aw + x0], above[y1 * aw + x1]};
                uint32_t mean = 0;
                for (int c = 0; c < 4; ++c) {
                    uint32_t sum = 2;  // rounds to nearest
                    for (uint32_t texel : t)
                        sum += (texel >> (8 * c)) & 0xFF;
                    mean |= (sum / 4) << (8 * c);
                }
                out[y * w + x] = mean;
            }
        above = out;
    }
}
} // namespace

uint32_t TexturePool::Use(uint64_t key, uint64_t version, Kind kind, int width, int height, const uint8_t* data) {
    auto [it, added] = m_byKey.try_emplace(key, uint32_t(m_slots.size()));
    if (added)
        m_slots.push_back(Slot{key});
    Slot& slot = m_slots[it->second];
    const uint32_t words = WordsOf(kind, width, height);
    if (added || slot.version != version || slot.kind != kind || slot.width != width || slot.height != height) {
        // Content of equal or smaller size overwrites the old place. The recorded size shrinks
        // with it, so growing back later takes a new place.
        if (words > slot.words)
            slot.firstWord = UINT32_MAX;  // needs a bigger place
        slot.version = version;
        slot.kind = kind;
        slot.width = width;
        slot.height = height;
        slot.words = words;
        slot.dirty = true;
    }
    // Refreshed even for an unchanged texture, because Commit may have to upload it again after
    // repacking.
    slot.data = data;
    slot.lastPass = m_pass;
    return it->second;
}

void TexturePool::BeginPass(uint64_t maxIdlePasses) {
    // Also keeps the unsigned subtraction below from wrapping. At pass 700 with 600 idle passes
    // allowed, oldest is 100 and slots last used in pass 99 or before go.
    if (m_pass <= maxIdlePasses || m_slots.empty())
        return;
    const uint64_t oldest = m_pass - maxIdlePasses;
    if (std::none_of(m_slots.begin(), m_slots.end(), [&](const Slot& s) { return s.lastPass < oldest; }))
        return;
    // Their words stay a hole until the buffer is next packed afresh.
    std::erase_if(m_slots, [&](const Slot& s) { return s.lastPass < oldest; });
    // Erasing shifted the remaining slots, so every index in the map is rebuilt.
    m_byKey.clear();
    for (uint32_t i = 0; i < m_slots.size(); ++i)
        m_byKey[m_slots[i].key] = i;
}

void TexturePool::Commit() {
    m_uploaded = 0;
    // Slots that already have a place lie below m_top, so only this pass's unplaced ones add to
    // the need.
    uint64_t needed = m_top;
    for (const Slot& slot : m_slots)
        if (slot.lastPass == m_pass && slot.firstWord == UINT32_MAX)
            needed += slot.words;
    if (needed > (m_buffer ? m_buffer.Count() : 0)) {
        // Full: keep only this pass's textures, packed from the start, in a buffer with room.
        uint64_t live = 0;
        for (const Slot& slot : m_slots)
            if (slot.lastPass == m_pass)
                live += slot.words;
        // Leaves half as much again as spare room, with a floor of 65536 words: 100000 live words
        // ask for 150000. The present size is among the candidates, so repacking never shrinks the
        // buffer.
        const uint64_t capacity = std::max<uint64_t>({live + live / 2, m_buffer ? m_buffer.Count() : 0, 1u << 16});
        if (!m_buffer || capacity > m_buffer.Count()) {
            m_buffer.Dispose();
            m_buffer = GraphicsBuffer(GraphicsBuffer::Target::Structured, uint32_t(capacity), 4, "UI textures");
        }
        // Slots keep their indices: this pass's quads name them.
        m_top = 0;
        // Slots not used in this pass lose their place too, and get a new one in the Commit after
        // their next Use.
        for (Slot& slot : m_slots)
            slot.firstWord = UINT32_MAX;
    }
    if (!m_buffer)
        m_buffer = GraphicsBuffer(GraphicsBuffer::Target::Structured, 1u << 16, 4, "UI textures");
    for (Slot& slot : m_slots) {
        if (slot.lastPass != m_pass)
            continue;
        if (slot.firstWord == UINT32_MAX) {
            slot.firstWord = m_top;
            m_top += slot.words;
            // A new place holds none of this texture's texels, even if its version is unchanged.
            slot.dirty = true;
        }
        if (slot.dirty)
            Upload(slot);
    }
    ++m_pass;
}

void TexturePool::Upload(Slot& slot) {
    slot.dirty = false;
    if (slot.words == 0)
        return;
    // RGBA bytes are the words' bytes as they are (little-endian r, g, b, a), followed by the
    // smaller levels; coverage bytes go four to a word, in texel order, the last word padded.
    const size_t texels = size_t(slot.width) * size_t(slot.height);
    const uint8_t* source = slot.data;
    if (slot.kind == Kind::Rgba && slot.words > texels) {
        m_words.resize(slot.words);
        std::memcpy(m_words.data(), slot.data, texels * 4);
        MakeLevels(m_words.data(), slot.width, slot.height);
        source = reinterpret_cast<const uint8_t*>(m_words.data());
    } else if (slot.kind == Kind::Coverage && texels != size_t(slot.words) * 4) {
        // Zeroes the padding: 10 coverage bytes take 3 words, whose last 2 bytes stay 0.
        m_words.assign(slot.words, 0);
        std::memcpy(m_words.data(), slot.data, texels);
        source = reinterpret_cast<const uint8_t*>(m_words.data());
    }
    m_buffer.SetData(source, slot.firstWord, slot.words);
    m_uploaded += slot.words;
}

void TexturePool::Release() {
    m_buffer.Dispose();
    m_buffer = GraphicsBuffer();
    m_slots.clear();
    m_byKey.clear();
    m_top = 0;
}

} // namespace Engine

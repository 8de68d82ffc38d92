#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Engine/Gpu/GraphicsBuffer.h"

namespace Engine {

// The textures of the UI's draws, packed into one GPU buffer of 32-bit words that the quad
// program samples: RGBA images one texel per word, followed by their smaller levels (each half
// the one before, down to 1 x 1) so that an image shown small is not aliased; glyph coverage
// four texels per word, one level (atlases are drawn at about their own size).
//
// A pass asks for each texture it draws (Use), which gives a slot; Commit then puts every
// slot used since BeginPass in place, uploading those that are new or changed, and
// tells each slot's first word. A texture keeps its place while it is used; when the buffer
// is full, the textures used in this pass are packed afresh and the rest let go.
class TexturePool {
public:
    enum class Kind : uint32_t { Coverage = 1, Rgba = 2 };

    TexturePool() = default;
    TexturePool(const TexturePool&) = delete;
    TexturePool& operator=(const TexturePool&) = delete;
    ~TexturePool() { Release(); }

    // Starts a pass: forgets the textures not used in the last maxIdlePasses passes.
    void BeginPass(uint64_t maxIdlePasses = 600);
    // A texture of width x height texels: 4 bytes (RGBA) or 1 byte (coverage) per texel, rows
    // from the top. `data` must stay valid until Commit. A key is used again for the same
    // texture; a new version replaces its texels.
    uint32_t Use(uint64_t key, uint64_t version, Kind kind, int width, int height, const uint8_t* data);
    // Uploads what the slots used since the last Commit need.
    void Commit();
    uint32_t FirstWord(uint32_t slot) const { return m_slots[slot].firstWord; }
    int Width(uint32_t slot) const { return m_slots[slot].width; }
    int Height(uint32_t slot) const { return m_slots[slot].height; }

    const GraphicsBuffer& Buffer() const { return m_buffer; }
    // Words uploaded by the last Commit (0 in a steady frame).
    uint64_t UploadedWords() const { return m_uploaded; }
    void Release();

private:
    struct Slot {
        uint64_t key = 0, version = 0;
        Kind kind = Kind::Rgba;
        int width = 0, height = 0;
        const uint8_t* data = nullptr;
        uint32_t words = 0;
        uint32_t firstWord = UINT32_MAX;  // none yet
        uint64_t lastPass = 0;
        bool dirty = true;
    };
    void Upload(Slot& slot);

    std::vector<Slot> m_slots;
    std::unordered_map<uint64_t, uint32_t> m_byKey;
    std::vector<uint32_t> m_words;  // staging for coverage rows and RGBA repacking
    GraphicsBuffer m_buffer;
    uint32_t m_top = 0;  // words in use from the start of the buffer
    uint64_t m_pass = 1;
    uint64_t m_uploaded = 0;
};

} // namespace Engine

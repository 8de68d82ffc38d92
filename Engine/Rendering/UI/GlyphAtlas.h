#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Engine {

class FontFace;

// The glyphs of one font at one pixel size, rasterised the first time each is asked for and
// packed in rows into one coverage image (one byte per texel, rows from the top). Glyphs stay
// where they were put; the image grows downwards when full. Version changes whenever texels do
// and is never the same for two atlases.
class GlyphAtlas {
public:
    static constexpr int kWidth = 512;  // texels; a multiple of 4, so rows fill whole words

    struct Glyph {
        // Where its bitmap lies in the atlas (w or h 0: nothing to draw, as for a space).
        int x = 0, y = 0, w = 0, h = 0;
        // The bitmap's top-left corner from the pen position on the baseline, in pixels, y down.
        int left = 0, top = 0;
    };

    GlyphAtlas(const FontFace& font, int pixelSize);

    int PixelSize() const { return m_pixelSize; }
    const Glyph& Get(int glyph);

    int Width() const { return kWidth; }
    int Height() const { return m_height; }
    const std::vector<uint8_t>& Coverage() const { return m_coverage; }
    uint64_t Version() const { return m_version; }

private:
    void Grow(int minHeight);

    const FontFace& m_font;
    int m_pixelSize;
    float m_scale;
    std::unordered_map<int, Glyph> m_glyphs;
    std::vector<uint8_t> m_coverage;
    int m_height = 64;
    int m_rowX = 0, m_rowY = 0, m_rowHeight = 0;  // the row being filled
    uint64_t m_version;
};

} // namespace Engine

#include "Engine/Rendering/UI/GlyphAtlas.h"

#include <algorithm>

#include <stb/stb_truetype.h>

#include "Engine/Rendering/UI/FontFace.h"

namespace Engine {

namespace {
constexpr int kPadding = 1;  // clear texels around each glyph, so bilinear reads stop at its edge
// Versions are unique across atlases, so an atlas made again for a size never passes for an
// earlier one of that size.
uint64_t s_lastVersion = 0;
} // namespace

GlyphAtlas::GlyphAtlas(const FontFace& font, int pixelSize)
    : m_font(font), m_pixelSize(pixelSize), m_scale(font.Scale(float(pixelSize))), m_version(++s_lastVersion) {
    m_coverage.assign(size_t(kWidth) * size_t(m_height), 0);
}

const GlyphAtlas::Glyph& GlyphAtlas::Get(int glyph) {
    if (auto it = m_glyphs.find(glyph); it != m_glyphs.end())
        return it->second;
    Glyph g;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&m_font.Info(), glyph, m_scale, m_scale, &x0, &y0, &x1, &y1);
    g.left = x0;
    g.top = y0;
    g.w = std::min(x1 - x0, kWidth - 2 * kPadding);
    g.h = y1 - y0;
    if (g.w > 0 && g.h > 0) {
        const int slotW = g.w + 2 * kPadding, slotH = g.h + 2 * kPadding;
        if (m_rowX + slotW > kWidth) {
            m_rowY += m_rowHeight;
            m_rowX = 0;
            m_rowHeight = 0;
        }
        if (m_rowY + slotH > m_height)
            Grow(m_rowY + slotH);
        g.x = m_rowX + kPadding;
        g.y = m_rowY + kPadding;
        stbtt_MakeGlyphBitmap(&m_font.Info(), m_coverage.data() + size_t(g.y) * kWidth + size_t(g.x), g.w, g.h, kWidth,
                              m_scale, m_scale, glyph);
        m_rowX += slotW;
        m_rowHeight = std::max(m_rowHeight, slotH);
        m_version = ++s_lastVersion;
    } else {
        g.w = g.h = 0;
    }
    return m_glyphs.emplace(glyph, g).first->second;
}

void GlyphAtlas::Grow(int minHeight) {
    while (m_height < minHeight)
        m_height *= 2;
    m_coverage.resize(size_t(kWidth) * size_t(m_height), 0);
}

} // namespace Engine

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct stbtt_fontinfo;

namespace Engine {

// A TrueType font file read into memory, with the metrics text layout needs. Sizes are em
// sizes: a font size of 24 maps the font's em square to 24 units (UI units or pixels).
class FontFace {
public:
    // Reads and parses the file; throws std::runtime_error naming the path when it cannot be
    // read or is not a TrueType font.
    explicit FontFace(const std::string& path);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& Path() const { return m_path; }

    // The font the UI draws with: the file set by SetDefaultPath, else DejaVu Sans as
    // fontconfig finds it. Loaded at the first call; throws when there is none.
    static FontFace& Default();
    // Replaces the default font's file (empty: ask fontconfig again) from the next Default().
    // The old default font is freed: whoever keeps glyphs of it watches DefaultGeneration.
    static void SetDefaultPath(std::string path);
    // Changes whenever SetDefaultPath replaces the default font.
    static uint64_t DefaultGeneration();
    // DejaVu Sans's file as fontconfig finds it; throws when fontconfig has no DejaVu Sans.
    static std::string FindDejaVuSans();

    // The glyph of a code point; 0 when the font has none.
    int GlyphIndex(uint32_t codePoint) const;
    // Horizontal advance of a glyph and kerning between two, at a font size.
    float Advance(int glyph, float size) const;
    float Kerning(int left, int right, float size) const;
    // Above and below the baseline (descent is negative) and the gap between lines.
    float Ascent(float size) const { return float(m_ascent) * Scale(size); }
    float Descent(float size) const { return float(m_descent) * Scale(size); }
    float LineHeight(float size) const { return float(m_ascent - m_descent + m_lineGap) * Scale(size); }
    // Font units to units of a font size.
    float Scale(float size) const;

    const stbtt_fontinfo& Info() const { return *m_info; }

private:
    std::string m_path;
    std::vector<unsigned char> m_data;
    std::unique_ptr<stbtt_fontinfo> m_info;
    int m_ascent = 0, m_descent = 0, m_lineGap = 0;
};

} // namespace Engine

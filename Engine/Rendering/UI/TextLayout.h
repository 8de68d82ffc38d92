#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Engine/Math/Vector2.h"
#include "Engine/UI/Text.h"

namespace Engine {

class FontFace;

// Lays text out in a rectangle: lines broken at newlines and, with wrapping, before a word
// that would cross the right edge (a word wider than the rectangle is broken where it
// crosses), each line placed by the alignment, the block of lines placed vertically by it.
// Positions are in the rectangle's space (+y up), in the units of the font size. The lists
// are kept between layouts, so laying out again allocates nothing once they have grown.
class TextLayout {
public:
    struct Settings {
        float fontSize = 14;
        TextAlignment alignment = TextAlignment::TopLeft;
        bool wrap = true;
        Vector2 min;   // the rectangle's lower-left corner
        Vector2 size;
    };

    struct Glyph {
        uint32_t codePoint = 0;
        int glyph = 0;       // the font's glyph; 0: the font has none, drawn as a box
        int source = 0;      // index of its first code unit in the text laid out
        float x = 0;         // pen position on the baseline
        float baseline = 0;
        float advance = 0;
        bool Missing() const { return glyph == 0; }
        bool Blank() const { return codePoint == ' ' || codePoint == '\t'; }
    };

    // Invalid UTF-8 shows as U+FFFD.
    void LayoutUtf8(const FontFace& font, std::string_view text, const Settings& settings);
    // Positions count UTF-16 code units, as input fields do.
    void LayoutUtf16(const FontFace& font, std::u16string_view text, const Settings& settings);

    const std::vector<Glyph>& Glyphs() const { return m_glyphs; }
    float FontSize() const { return m_fontSize; }
    int LineCount() const { return int(m_lines.size()); }

    // The caret's place before the code unit at `index` (past the end: after the last
    // glyph): x on the baseline of its line.
    Vector2 CaretPoint(int index) const;
    // The caret index nearest x on the first line.
    int IndexAt(float x) const;

private:
    struct CodePoint {
        uint32_t value;
        int source;
    };
    struct Line {
        size_t first, end;  // glyphs
        float start;        // x of the line's start, after alignment
        float baseline;
    };
    void Layout(const FontFace& font, const Settings& settings, int sourceLength);

    std::vector<CodePoint> m_codePoints;
    std::vector<Glyph> m_glyphs;
    std::vector<Line> m_lines;
    float m_fontSize = 0;
    int m_sourceLength = 0;
};

} // namespace Engine

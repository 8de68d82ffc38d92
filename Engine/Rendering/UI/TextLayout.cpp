/*
 * Turns text into placed glyphs in two stages. LayoutUtf8 or LayoutUtf16 decodes into
 * m_codePoints, each entry keeping the index of its first code unit, and Layout then breaks these
 * into lines with x counted from the line's start. A last loop shifts each line by its alignment
 * and sets the baselines. CaretPoint and IndexAt map between source indices and positions, and
 * need a layout to have run first, which leaves at least one line even for empty text.
 */
#include "Engine/Rendering/UI/TextLayout.h"

#include <algorithm>

#include "Engine/Rendering/UI/FontFace.h"
#include "Engine/Text/Utf16.h"

namespace Engine {

namespace {
constexpr uint32_t kReplacement = 0xFFFD;

// Horizontal and vertical place of an alignment: 0 left/top, 0.5 centre, 1 right/bottom.
Vector2 Placement(TextAlignment alignment) {
    // Relies on the enum running left to right, then top to bottom, three to a row: value 5 gives
    // {1, 0.5}, the right edge at mid height.
    const int i = static_cast<int>(alignment);
    return {0.5f * float(i % 3), 0.5f * float(i / 3)};
}

// One UTF-8 sequence at text[i]: its code point and length; a bad one is U+FFFD of length 1.
uint32_t DecodeUtf8(std::string_view text, size_t i, size_t& length) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    length = 1;
    if (b < 0x80)
        return b;
    // n is the number of continuation bytes the lead byte promises, min the smallest value that
    // needs this many.
    size_t n = 0;
    uint32_t value = 0, min = 0;
    if ((b & 0xE0) == 0xC0) { n = 1; value = b & 0x1F; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { n = 2; value = b & 0x0F; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { n = 3; value = b & 0x07; min = 0x10000; }
    else return kReplacement;
    for (size_t k = 1; k <= n; ++k) {
        if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80)
            return kReplacement;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past Unicode's end. C0 80 decodes to 0, below
    // its min of 0x80; as length is still 1, the 80 is then read alone and gives a second U+FFFD.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacement;
    length = n + 1;
    return value;
}
} // namespace

void TextLayout::LayoutUtf8(const FontFace& font, std::string_view text, const Settings& settings) {
    m_codePoints.clear();
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        const uint32_t value = DecodeUtf8(text, i, length);
        m_codePoints.push_back({value, int(i)});
        i += length;
    }
    Layout(font, settings, int(text.size()));
}

void TextLayout::LayoutUtf16(const FontFace& font, std::u16string_view text, const Settings& settings) {
    m_codePoints.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The source index is that
            // of the high half, and the low half is skipped.
            m_codePoints.push_back({0x10000u + ((uint32_t(unit) - 0xD800u) << 10) + (uint32_t(text[i + 1]) - 0xDC00u), int(i)});
            ++i;
        } else {
            const bool lone = IsHighSurrogate(unit) || IsLowSurrogate(unit);
            m_codePoints.push_back({lone ? kReplacement : uint32_t(unit), int(i)});
        }
    }
    Layout(font, settings, int(text.size()));
}

void TextLayout::Layout(const FontFace& font, const Settings& settings, int sourceLength) {
    m_glyphs.clear();
    m_lines.clear();
    m_fontSize = settings.fontSize;
    m_sourceLength = sourceLength;
    const float size = settings.fontSize;
    const float width = settings.size.x;

    size_t lineFirst = 0;
    size_t breakAt = 0;  // first glyph after the line's last blank run; 0: none yet
    float pen = 0;
    int previous = -1;
    // Lines are adjoining ranges of m_glyphs, each starting where the last ended; start and
    // baseline are filled in once all lines are known.
    auto endLine = [&](size_t end) {
        m_lines.push_back({lineFirst, end, 0, 0});
        lineFirst = end;
        breakAt = 0;
    };
    for (const CodePoint& cp : m_codePoints) {
        if (cp.value == '\n') {
            endLine(m_glyphs.size());
            pen = 0;
            previous = -1;
            continue;
        }
        // Other control characters have no glyph and take no room.
        if (cp.value < 0x20 && cp.value != '\t')
            continue;
        Glyph g;
        g.codePoint = cp.value;
        g.source = cp.source;
        // A tab borrows the space's glyph and advance but keeps its own code point, so Blank still
        // holds for it.
        g.glyph = font.GlyphIndex(cp.value == '\t' ? ' ' : cp.value);
        g.advance = font.Advance(g.glyph, size);
        const float kern = previous > 0 && g.glyph > 0 ? font.Kerning(previous, g.glyph, size) : 0;
        const bool hasGlyphs = m_glyphs.size() > lineFirst;
        // Blanks may hang past the edge; they are not counted in the line's width.
        if (settings.wrap && hasGlyphs && !g.Blank() && pen + kern + g.advance > width + 1e-3f) {
            // Breaks after the line's last blank, or right before the new glyph when the line has
            // none. With width 50 and advances of 10, "ab cdef" overflows at e: c and d move from
            // 30 and 40 to 0 and 10, and e lands at 20.
            const size_t moveFrom = breakAt > lineFirst ? breakAt : m_glyphs.size();
            const float shift = moveFrom < m_glyphs.size() ? m_glyphs[moveFrom].x : 0;
            endLine(moveFrom);
            for (size_t k = moveFrom; k < m_glyphs.size(); ++k)
                m_glyphs[k].x -= shift;
            pen = m_glyphs.empty() || moveFrom == m_glyphs.size() ? 0 : pen - shift;
            g.x = pen;
        } else {
            g.x = pen + kern;
        }
        pen = g.x + g.advance;
        previous = g.glyph;
        m_glyphs.push_back(g);
        if (g.Blank())
            breakAt = m_glyphs.size();
    }
    // Closes the last line even when it holds nothing, so text ending in a newline gets an empty
    // line for the caret.
    endLine(m_glyphs.size());

    const Vector2 place = Placement(settings.alignment);
    const float lineHeight = font.LineHeight(size);
    const float blockHeight = lineHeight * float(m_lines.size());
    // y points up, so the free height above the block is taken off the top edge: in a rectangle
    // from 0 to 100, a centred block of 40 starts at 100 - 60 * 0.5 = 70.
    const float top = settings.min.y + settings.size.y - (settings.size.y - blockHeight) * place.y;
    for (size_t l = 0; l < m_lines.size(); ++l) {
        Line& line = m_lines[l];
        // Trailing blanks do not widen the line, so right-aligned text ends at its last visible
        // glyph; inner blanks count through the x of the glyphs after them.
        float lineWidth = 0;
        for (size_t k = line.first; k < line.end; ++k)
            if (!m_glyphs[k].Blank())
                lineWidth = std::max(lineWidth, m_glyphs[k].x + m_glyphs[k].advance);
        line.start = settings.min.x + (width - lineWidth) * place.x;
        const float baseline = top - font.Ascent(size) - lineHeight * float(l);
        line.baseline = baseline;
        for (size_t k = line.first; k < line.end; ++k) {
            m_glyphs[k].x += line.start;
            m_glyphs[k].baseline = baseline;
        }
    }
}

Vector2 TextLayout::CaretPoint(int index) const {
    for (const Glyph& g : m_glyphs)
        if (g.source >= index)
            return {g.x, g.baseline};
    const Line& last = m_lines.back();
    if (last.end > last.first) {
        const Glyph& g = m_glyphs[last.end - 1];
        return {g.x + g.advance, g.baseline};
    }
    return {last.start, last.baseline};
}

int TextLayout::IndexAt(float x) const {
    const Line& first = m_lines.front();
    // A glyph's middle divides the two caret places: with x 20 and advance 10, a click at 24 falls
    // before it and one at 26 after it.
    for (size_t k = first.first; k < first.end; ++k)
        if (x < m_glyphs[k].x + m_glyphs[k].advance * 0.5f)
            return m_glyphs[k].source;
    return first.end < m_glyphs.size() ? m_glyphs[first.end].source : m_sourceLength;
}

} // namespace Engine

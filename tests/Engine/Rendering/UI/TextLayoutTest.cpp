/*
 * Checks where text layout puts glyphs, lines and carets, and how it decodes UTF-8 and UTF-16. The
 * tests work through one fixture that holds a single layout, and each new layout call replaces the
 * glyphs of the one before. Expected positions come from the font's own metrics or from widths
 * measured by an earlier layout, so no glyph size is written down here. Anything measured must
 * therefore be kept in a local before the next text is laid out.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Engine/Rendering/UI/FontFace.h"
#include "Engine/Rendering/UI/TextLayout.h"

using namespace Engine;

namespace {

// Lays out with the UI's font at size 10, in a rectangle from (0, 0) up to (width, 100).
class TextLayoutTest : public ::testing::Test {
protected:
    const FontFace& font = FontFace::Default();
    TextLayout layout;

    void Lay(const std::string& text, float width, bool wrap = true, TextAlignment alignment = TextAlignment::TopLeft) {
        layout.LayoutUtf8(font, text, {10, alignment, wrap, {0, 0}, {width, 100}});
    }
    // Lays the text out unwrapped from x = 0, so the right edge of the last glyph is the width.
    // The text must not be empty, and the fixture's layout is overwritten.
    float Width(const std::string& text) {
        Lay(text, 1e6f, false);
        const TextLayout::Glyph& last = layout.Glyphs().back();
        return last.x + last.advance;
    }
    // The laid-out lines, top first, as the code points on each baseline.
    std::vector<std::string> Lines() const {
        // y points up, so descending baselines give the top line first. A line without glyphs has
        // no entry: "a\nb\n\nc" yields three strings, not four. The cast to char keeps this to
        // ASCII text.
        std::map<float, std::string, std::greater<float>> byBaseline;
        for (const TextLayout::Glyph& g : layout.Glyphs())
            byBaseline[g.baseline] += char(g.codePoint);
        std::vector<std::string> lines;
        for (const auto& [baseline, line] : byBaseline)
            lines.push_back(line);
        return lines;
    }
};

} // namespace

TEST_F(TextLayoutTest, LinesBreakAtNewlinesAndBeforeWordsThatWouldCrossTheEdge) {
    struct Case {
        const char* name;
        std::string text;
        float width;
        bool wrap;
        std::vector<std::string> lines;
    };
    // Measured widths make the edges below fall between known glyphs: half a unit past "one two"
    // leaves no room for "three".
    const float oneTwo = Width("one two"), abcde = Width("abcde"), one = Width("one");
    const Case cases[] = {
        {"fits", "one two three", 1e6f, true, {"one two three"}},
        {"the third word moves down", "one two three", oneTwo + 0.5f, true, {"one two ", "three"}},
        {"blanks hang past the edge", "one   two", one + 0.5f, true, {"one   ", "two"}},
        {"a word wider than the line breaks where it crosses", "abcdefghij", abcde + 0.1f, true, {"abcde", "fghij"}},
        {"newlines break without wrapping", "a\nb\n\nc", 1e6f, false, {"a", "b", "c"}},
        {"no wrapping: one long line", "one two three", one, false, {"one two three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lay(c.text, c.width, c.wrap);
        EXPECT_EQ(Lines(), c.lines);
    }
    // The empty line between b and c still takes its place.
    Lay("a\nb\n\nc", 1e6f, false);
    const float lineHeight = font.LineHeight(10);
    // Newlines produce no glyphs, so glyph 1 is b and glyph 2 is c.
    EXPECT_NEAR(layout.Glyphs()[1].baseline - layout.Glyphs()[2].baseline, 2 * lineHeight, 1e-3f);
    EXPECT_EQ(layout.LineCount(), 4);
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesAndTheBlock) {
    const float w = Width("ab");
    Lay("ab", 100, true, TextAlignment::BottomRight);
    const TextLayout::Glyph& last = layout.Glyphs().back();
    EXPECT_NEAR(last.x + last.advance, 100, 1e-3f);
    EXPECT_NEAR(last.baseline, -font.Descent(10), 1e-3f);
    Lay("ab", 100, true, TextAlignment::Center);
    EXPECT_NEAR(layout.Glyphs()[0].x, (100 - w) / 2, 1e-3f);
    // The block is one line height tall around y = 50, so its top is half a line height above that
    // and the baseline one ascent below the top.
    EXPECT_NEAR(layout.Glyphs()[0].baseline, 50 + font.LineHeight(10) / 2 - font.Ascent(10), 1e-3f);
}

TEST_F(TextLayoutTest, CaretPositionsAndClicksAgree) {
    layout.LayoutUtf16(font, u"ab\U0001F600c", {10, TextAlignment::Left, false, {5, 0}, {200, 20}});
    // The emoji is one glyph over two code units: no caret between them.
    ASSERT_EQ(layout.Glyphs().size(), 4u);
    EXPECT_EQ(layout.Glyphs()[2].source, 2);
    EXPECT_EQ(layout.Glyphs()[3].source, 4);
    EXPECT_NEAR(layout.CaretPoint(0).x, 5, 1e-4f);
    // Index 3 is left out because it falls inside the emoji's surrogate pair, units 2 and 3.
    for (int index : {0, 1, 2, 4, 5}) {
        SCOPED_TRACE(index);
        const float x = layout.CaretPoint(index).x;
        EXPECT_EQ(layout.IndexAt(x + 0.01f), index);
        EXPECT_EQ(layout.IndexAt(x - 0.01f), index);
    }
    EXPECT_GT(layout.CaretPoint(5).x, layout.CaretPoint(4).x);
    // Clicks beyond either end go to the nearest end of the text.
    EXPECT_EQ(layout.IndexAt(-100), 0);
    EXPECT_EQ(layout.IndexAt(1000), 5);

    // An empty text has its caret at the start of its one line.
    layout.LayoutUtf16(font, u"", {10, TextAlignment::Left, false, {5, 0}, {200, 20}});
    EXPECT_NEAR(layout.CaretPoint(0).x, 5, 1e-4f);
    EXPECT_NEAR(layout.CaretPoint(0).y, 10 + font.LineHeight(10) / 2 - font.Ascent(10), 1e-3f);
    EXPECT_EQ(layout.IndexAt(50), 0);
}

TEST_F(TextLayoutTest, BadUtf8ShowsReplacementCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint32_t> codePoints;
    };
    // Each byte that cannot be decoded gives its own U+FFFD, so the three bytes of a surrogate
    // half give three. The literal "a\x80" "b" is split because a hex escape would otherwise take
    // in the b.
    const Case cases[] = {
        {"two-byte letter", "a\xC3\xA9", {'a', 0xE9}},
        {"stray continuation byte", "a\x80" "b", {'a', 0xFFFD, 'b'}},
        {"cut short at the end", "a\xE4\xB8", {'a', 0xFFFD, 0xFFFD}},
        {"overlong encoding", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"surrogate half", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lay(c.text, 1000, false);
        std::vector<uint32_t> seen;
        for (const TextLayout::Glyph& g : layout.Glyphs())
            seen.push_back(g.codePoint);
        EXPECT_EQ(seen, c.codePoints);
    }
}

/*
 * Checks letter classification, case mapping and UTF-8/UTF-16 conversion on text beyond ASCII.
 * Classification works on single UTF-16 units, while case mapping takes whole strings and so can
 * handle surrogate pairs.
 */
#include <gtest/gtest.h>

#include "Engine/Text/Unicode.h"
#include "Engine/Text/Utf16.h"

using namespace Engine;

TEST(UnicodeTest, LetterByCategoryNotAsciiOnly) {
    struct Case {
        char16_t unit;
        bool letter;
    };
    const Case cases[] = {
        {u'a', true},   {u'Z', true},  {u'é', true},   {u'Ж', true},  {u'中', true},
        {u'ß', true},   {u'1', false}, {u'٣', false},  {u' ', false}, {u'>', false},
        {u'_', false},  {0xD83D, false}, // half of a surrogate pair
    };
    for (const Case& c : cases)
        EXPECT_EQ(Unicode::IsLetter(c.unit), c.letter) << static_cast<int>(c.unit);
}

TEST(UnicodeTest, CaseMappingIsWholeTextAndKeepsLength) {
    struct Case {
        std::u16string text, upper, lower;
    };
    const Case cases[] = {
        {u"Com", u"COM", u"com"},
        {u"éçà", u"ÉÇÀ", u"éçà"},
        {u"Straße", u"STRAßE", u"straße"},  // simple mapping: no growth to "SS"
        {u"ǅ", u"Ǆ", u"ǆ"},                 // title-case letter
        {u"İ", u"İ", u"i"},                 // simple mapping: no combining dot added
        {u"a1-\U0001F600", u"A1-\U0001F600", u"a1-\U0001F600"},
        {u"\U00010428", u"\U00010400", u"\U00010428"}, // Deseret, outside the basic plane
        {std::u16string(1, char16_t(0xD800)) + u"a", std::u16string(1, char16_t(0xD800)) + u"A",
         std::u16string(1, char16_t(0xD800)) + u"a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Unicode::ToUpper(c.text), c.upper) << ToUtf8(c.text);
        EXPECT_EQ(Unicode::ToLower(c.text), c.lower) << ToUtf8(c.text);
        // Sizes are in UTF-16 units, so the Deseret letter counts as two both before and after
        // mapping.
        EXPECT_EQ(Unicode::ToUpper(c.text).size(), c.text.size());
        EXPECT_EQ(Unicode::ToLower(c.text).size(), c.text.size());
    }
}

TEST(Utf16Test, RoundTripsAndReplacesInvalidInput) {
    const std::string text = "caf\xC3\xA9 \xF0\x9F\x98\x80";
    const std::u16string wide = ToUtf16(text);
    EXPECT_EQ(wide, u"café \U0001F600");
    // Three letters, one unit for é, one space and two units for the emoji make 7, against 10
    // bytes in UTF-8.
    EXPECT_EQ(wide.size(), 7u);
    EXPECT_EQ(ToUtf8(wide), text);
    // The literal is split because the hex escape would otherwise take the b as another digit.
    EXPECT_EQ(ToUtf16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

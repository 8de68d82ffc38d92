/*
 * Runs one table of texts through Utf8::GetBytes and Ascii::GetBytes and compares the bytes, then
 * checks Utf8::Decode on its own. The rows for malformed input fix how many replacements come out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Encoding/TextEncoding.h"

using namespace Engine;

namespace {
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

struct Case {
    const char* what;
    std::string text;
    std::string utf8;  // bytes expected from Utf8::GetBytes
    std::string ascii; // bytes expected from Ascii::GetBytes
};

const Case kCases[] = {
    {"ASCII", "user:pass 1~", "user:pass 1~", "user:pass 1~"},
    {"empty", "", "", ""},
    {"two-byte letter", "pa\xC3\xB1" "a", "pa\xC3\xB1" "a", "pa?a"},
    {"three-byte sign", "\xE2\x82\xAC" "5", "\xE2\x82\xAC" "5", "?5"},
    {"four-byte emoji is one character", "a\xF0\x9F\x98\x80" "b", "a\xF0\x9F\x98\x80" "b", "a?b"},
    {"truncated sequence", "a\xC3", "a\xEF\xBF\xBD", "a?"},
    {"stray continuation", "\x80z", "\xEF\xBF\xBDz", "?z"},
    {"overlong NUL", "\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD", "??"},
    {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "???"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "????"},
    {"NUL is ASCII", std::string("a\0b", 3), std::string("a\0b", 3), std::string("a\0b", 3)},
};
} // namespace

TEST(TextEncodingTest, Utf8AndAsciiBytes) {
    for (const Case& c : kCases) {
        EXPECT_EQ(Utf8::GetBytes(c.text), Bytes(c.utf8)) << c.what;
        EXPECT_EQ(Ascii::GetBytes(c.text), Bytes(c.ascii)) << c.what;
    }
}

TEST(TextEncodingTest, DecodeGivesCodePoints) {
    EXPECT_EQ(Utf8::Decode("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600}));
    // C3 announces a second byte, but '(' cannot be one, so C3 alone becomes U+FFFD and '(' is
    // still decoded.
    EXPECT_EQ(Utf8::Decode("\xC3(x"), (std::u32string{0xFFFD, U'(', U'x'}));
}

/*
 * Compares pairs of strings while ignoring the case of the ASCII letters, with other bytes having
 * to match exactly.
 */
#include "Engine/Text/AsciiCase.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(AsciiCase, EqualsIgnoresTheCaseOfLettersOnly) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    // The last row gives its lengths explicitly, since a view made from the bare literal would end
    // at the zero byte.
    const Case cases[] = {
        {"Content-Length", "content-length", true},
        {"LOCATION", "Location", true},
        {"", "", true},
        {"Location", "Locations", false},
        {"Locations", "Location", false},
        {"Location", "Lokation", false},
        {"a-b", "a_b", false},
        {"\xC3\xA9", "\xC3\x89", false}, // é and É: bytes, not letters, to it
        {std::string_view("a\0b", 3), std::string_view("A\0B", 3), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Engine::AsciiCase::Equals(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

} // namespace

#pragma once

#include <string>
#include <string_view>

namespace Engine {

// Unicode character tests and case mapping (ICU), culture-invariant.
class Unicode {
public:
    // A letter by general category (Lu, Ll, Lt, Lm, Lo). A lone surrogate unit is no letter.
    static bool IsLetter(char16_t unit);

    // Whole-text case mapping, code point by code point with the simple one-to-one mapping,
    // as the invariant culture does: the result has the length of the input, so "ß" stays
    // "ß" in upper case. Unpaired surrogates pass through unchanged.
    static std::u16string ToUpper(std::u16string_view text);
    static std::u16string ToLower(std::u16string_view text);
};

} // namespace Engine

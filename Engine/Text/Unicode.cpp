/*
 * Tests letters and maps case in UTF-16 text with ICU, one code point at a time and without a
 * locale. Mapped text has as many units as its input.
 */
#include "Engine/Text/Unicode.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace Engine {

namespace {
void Append(std::u16string& out, UChar32 c) {
    if (U16_LENGTH(c) == 1) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        out.push_back(static_cast<char16_t>(U16_LEAD(c)));
        out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
}

template <typename Map>
std::u16string MapCodePoints(std::u16string_view text, Map map) {
    std::u16string result;
    result.reserve(text.size());
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        // Advances i by one unit, or by two for a surrogate pair. An unpaired surrogate comes out
        // as itself and is copied unmapped.
        U16_NEXT(text.data(), i, length, c);
        const UChar32 mapped = U_IS_SURROGATE(c) ? c : map(c);
        // Keep the length: positions in the text must not move under case mapping.
        Append(result, U16_LENGTH(mapped) == U16_LENGTH(c) ? mapped : c);
    }
    return result;
}
} // namespace

// Sees a single unit, so half of a surrogate pair is no letter.
bool Unicode::IsLetter(char16_t unit) { return u_isalpha(static_cast<UChar32>(unit)) != 0; }

std::u16string Unicode::ToUpper(std::u16string_view text) {
    // A one-to-one mapping: ß stays ß rather than becoming SS.
    return MapCodePoints(text, [](UChar32 c) { return u_toupper(c); });
}

std::u16string Unicode::ToLower(std::u16string_view text) {
    return MapCodePoints(text, [](UChar32 c) { return u_tolower(c); });
}

} // namespace Engine

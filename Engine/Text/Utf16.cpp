/*
 * Both conversions go through a temporary ICU string, which does the decoding and encoding.
 */
#include "Engine/Text/Utf16.h"

#include <unicode/unistr.h>

namespace Engine {

std::u16string ToUtf16(std::string_view utf8) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // The length is passed along because getBuffer promises no terminating zero.
    return std::u16string(text.getBuffer(), static_cast<size_t>(text.length()));
}

std::string ToUtf8(std::u16string_view utf16) {
    const icu::UnicodeString text(utf16.data(), static_cast<int32_t>(utf16.size()));
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace Engine

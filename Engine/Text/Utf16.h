#pragma once

#include <string>
#include <string_view>

namespace Engine {

// Conversions between UTF-8 (how labels and the log hold text) and UTF-16 (how text fields
// hold it, since caret and selection positions count 16-bit code units).
// Invalid sequences become U+FFFD rather than being dropped, so nothing vanishes silently.
std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

// True for the first and second halves of a surrogate pair.
constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace Engine

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Text in the engine is UTF-8 in std::string. These give the bytes a protocol sends.

class Utf8 {
public:
    // The UTF-8 bytes of the text; a byte that does not belong to a well-formed sequence
    // (stray continuation, truncated or overlong sequence, surrogate, past U+10FFFF)
    // becomes U+FFFD.
    static std::vector<uint8_t> GetBytes(std::string_view text);

    // Decodes to code points with the same replacement rule.
    static std::u32string Decode(std::string_view text);
};

class Ascii {
public:
    // One byte per character: ASCII as is, every other character (and every byte of
    // malformed UTF-8) as '?'.
    static std::vector<uint8_t> GetBytes(std::string_view text);
};

} // namespace Engine

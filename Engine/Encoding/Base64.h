#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Base64 of RFC 4648: the standard alphabet, padded with "=" to a multiple of 4.
class Base64 {
public:
    static std::string Encode(std::span<const uint8_t> bytes);
    static std::string Encode(std::string_view bytes);

    // Strict: only the standard alphabet, length a multiple of 4, padding only at the end
    // and no bits set in the padding. Throws FormatError otherwise.
    static std::vector<uint8_t> Decode(std::string_view text);
};

} // namespace Engine

/*
 * Turns bytes into base64 text and back, three bytes to four characters, by packing each group
 * into a 24-bit integer and cutting it at 6-bit or 8-bit borders. Both directions keep the first
 * byte in the highest bits, so they mirror each other. The text overload of Encode only
 * reinterprets its input and hands it to the byte overload.
 */
#include "Engine/Encoding/Base64.h"

#include "Engine/Core/Errors.h"

namespace Engine {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet, so the two must change together; -1 marks a character outside it, '='
// included, which Decode handles itself.
int ValueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

std::string Base64::Encode(std::span<const uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The bytes of "Man", 4D 61 6E, make 0x4D616E, which splits into 19, 22, 5, 46 and gives
        // "TWFu".
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    // One byte left over gives two characters and "==", two give three and "=". The missing low
    // bytes stay zero, which Decode insists on.
    if (rest > 0) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (rest == 2)
            v |= uint32_t(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64::Encode(std::string_view bytes) {
    return Encode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<uint8_t> Base64::Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        throw FormatError("Base64::Decode(): length is not a multiple of 4");
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            int value = 0;
            // '=' counts as padding only in the last two places of the last group. Elsewhere it
            // reaches ValueOf and is refused, as is a character after padding, such as "AB=C".
            if (c == '=' && last && k >= 2) {
                ++padding;
            } else {
                value = ValueOf(c);
                if (value < 0 || padding > 0)
                    throw FormatError("Base64::Decode(): invalid character at offset " +
                                      std::to_string(i + k));
            }
            v = v << 6 | uint32_t(value);
        }
        // "TQ==" gives v = 0x4D0000 and passes; "TR==" gives 0x4D1000 and throws, so one byte
        // sequence has just one accepted spelling.
        if ((padding == 1 && (v & 0xFF) != 0) || (padding == 2 && (v & 0xFFFF) != 0))
            throw FormatError("Base64::Decode(): bits set in the padding");
        out.push_back(uint8_t(v >> 16));
        if (padding < 2)
            out.push_back(uint8_t(v >> 8));
        if (padding < 1)
            out.push_back(uint8_t(v));
    }
    return out;
}

} // namespace Engine

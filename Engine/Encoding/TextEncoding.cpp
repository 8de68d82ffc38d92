/*
 * Walks UTF-8 text one code point at a time and rebuilds it as code points, clean UTF-8 or
 * single-byte ASCII. The three public methods share Next, which moves the index and settles what
 * counts as malformed, so they agree on where each character ends. Next moves on by at least one
 * byte per call, which is what ends their loops.
 */
#include "Engine/Encoding/TextEncoding.h"

namespace Engine {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Reads one code point at text[i], advancing i; a malformed sequence consumes its first
// byte only and gives kReplacement.
char32_t Next(std::string_view text, size_t& i) {
    // The caller must keep i below text.size(), since this read is unchecked.
    const uint8_t lead = uint8_t(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // C0 and C1 are left out because they could only start overlong forms of values below 0x80;
    // leads above F4 would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // Must come before the loop below, which reads the continuation bytes without a check of its
    // own.
    if (i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    for (size_t k = 1; k < length; ++k) {
        const uint8_t b = uint8_t(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = cp << 6 | (b & 0x3F);
    }
    // The lead test lets some bad values through: E0 80 80 decodes to 0, below the minimum 0x800,
    // and ED A0 80 to the surrogate D800. Each of their bytes then becomes its own replacement.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return cp;
}

// Expects a valid code point, as Next returns. U+20AC takes the three-byte branch and gives E2 82
// AC.
void AppendUtf8(std::vector<uint8_t>& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(uint8_t(cp));
    } else if (cp < 0x800) {
        out.push_back(uint8_t(0xC0 | cp >> 6));
        out.push_back(uint8_t(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(uint8_t(0xE0 | cp >> 12));
        out.push_back(uint8_t(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(uint8_t(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(uint8_t(0xF0 | cp >> 18));
        out.push_back(uint8_t(0x80 | (cp >> 12 & 0x3F)));
        out.push_back(uint8_t(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(uint8_t(0x80 | (cp & 0x3F)));
    }
}
} // namespace

std::u32string Utf8::Decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        out += Next(text, i);
    return out;
}

std::vector<uint8_t> Utf8::GetBytes(std::string_view text) {
    std::vector<uint8_t> out;
    // Exact for well-formed text; a malformed byte grows to the three bytes EF BF BD, so the
    // vector may still reallocate.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        AppendUtf8(out, Next(text, i));
    return out;
}

std::vector<uint8_t> Ascii::GetBytes(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = Next(text, i);
        // kReplacement is above 0x7F too, so malformed bytes need no case of their own.
        out.push_back(cp < 0x80 ? uint8_t(cp) : uint8_t('?'));
    }
    return out;
}

} // namespace Engine

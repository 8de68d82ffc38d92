/*
 * Replaces colour tags in a text with terminal escape sequences, or just drops them. ForConsole
 * scans from left to right, has Escape translate each colour value, and keeps a stack of the open
 * colours so that a closing tag can bring back the enclosing one. Whatever is not accepted as a
 * tag is copied through character by character.
 */
#include "Engine/Log/RichText.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

namespace Engine {

namespace {
// Names must be lower case, because Escape folds only the tag's value before comparing.
struct NamedColour {
    const char* name;
    const char* escape; // SGR parameters
};

// The rich-text colour names, on the terminal's own palette where it has the colour.
constexpr std::array kNamedColours{
    NamedColour{"black", "30"},           NamedColour{"red", "31"},        NamedColour{"green", "32"},
    NamedColour{"yellow", "33"},          NamedColour{"blue", "34"},       NamedColour{"magenta", "35"},
    NamedColour{"fuchsia", "35"},         NamedColour{"cyan", "36"},       NamedColour{"aqua", "36"},
    NamedColour{"white", "97"},           NamedColour{"grey", "90"},       NamedColour{"silver", "37"},
    NamedColour{"lime", "92"},            NamedColour{"maroon", "38;2;128;0;0"},
    NamedColour{"navy", "38;2;0;0;128"},  NamedColour{"olive", "38;2;128;128;0"},
    NamedColour{"orange", "38;2;255;165;0"}, NamedColour{"purple", "38;2;128;0;128"},
    NamedColour{"teal", "38;2;0;128;128"}, NamedColour{"brown", "38;2;165;42;42"},
    NamedColour{"darkblue", "38;2;0;0;160"}, NamedColour{"lightblue", "38;2;173;216;230"},
};

// Gives 0 to 15, or -1 for any other character. The cast matters because tolower is undefined for
// negative char values.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The SGR parameters of a colour value, or none when it is no colour.
std::optional<std::string> Escape(std::string_view value) {
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8)
            return std::nullopt;
        int rgb[3];
        // Two digits per channel: "#FFA500" gives 255, 165, 0 and so "38;2;255;165;0".
        for (int i = 0; i < 3; ++i) {
            const int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            rgb[i] = high * 16 + low;
        }
        // The alpha digits must be valid hex, but their value has no effect on the result.
        if (hex.size() == 8 && (HexDigit(hex[6]) < 0 || HexDigit(hex[7]) < 0))
            return std::nullopt;
        // The longest result, "38;2;255;255;255", takes 16 characters and the terminator.
        char text[24];
        std::snprintf(text, sizeof text, "38;2;%d;%d;%d", rgb[0], rgb[1], rgb[2]);
        return std::string(text);
    }
    for (const NamedColour& colour : kNamedColours) {
        const std::string_view name = colour.name;
        // Equal lengths keep value[i] in range and rule out prefix matches.
        if (value.size() == name.size()) {
            bool same = true;
            for (size_t i = 0; i < name.size() && same; ++i)
                same = std::tolower(static_cast<unsigned char>(value[i])) == name[i];
            if (same)
                return std::string(colour.escape);
        }
    }
    return std::nullopt;
}

std::string Sgr(const std::string& parameters) { return "\x1b[" + parameters + "m"; }
} // namespace

std::string RichText::ForConsole(std::string_view text, bool colours) {
    constexpr std::string_view kOpen = "<color=";
    constexpr std::string_view kClose = "</color>";
    std::string out;
    out.reserve(text.size());
    std::vector<std::string> open; // the escapes of the tags not yet closed
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const std::string_view rest = text.substr(i);
            if (rest.size() >= kOpen.size() && rest.substr(0, kOpen.size()) == kOpen) {
                // An offset within rest, not within text; hence the relative step over the tag
                // below.
                const size_t end = rest.find('>');
                const std::optional<std::string> escape =
                    end == std::string_view::npos ? std::nullopt : Escape(rest.substr(kOpen.size(), end - kOpen.size()));
                if (escape) {
                    // Pushed even without colours, so that the matching closing tag is recognised
                    // and dropped too.
                    open.push_back(*escape);
                    if (colours)
                        out += Sgr(*escape);
                    i += end + 1;
                    continue;
                }
            } else if (rest.substr(0, kClose.size()) == kClose && !open.empty()) {
                open.pop_back();
                // The leading 0 resets the inner colour before the outer one is set again. In
                // "<color=red>a<color=blue>b</color>c</color>" the first closing tag emits "0;31"
                // and the second "0".
                if (colours)
                    out += Sgr(open.empty() ? "0" : "0;" + open.back());
                i += kClose.size();
                continue;
            }
        }
        // A rejected tag loses only its '<' to this step; the scan resumes at the next character.
        out += text[i++];
    }
    // Tags left open must not colour whatever the terminal prints next.
    if (colours && !open.empty())
        out += Sgr("0");
    return out;
}

} // namespace Engine

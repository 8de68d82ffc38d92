#pragma once

#include <string>
#include <string_view>

namespace Engine {

// The rich-text colour tags that log texts may carry ("<color=green>...</color>", a colour
// name or "#RRGGBB" / "#RRGGBBAA"), turned into what a console shows: terminal colours on a
// terminal, nothing elsewhere. Tags that are not well-formed colour tags stay as text.
class RichText {
public:
    // With colours: ANSI escapes in place of the tags; without: the text without its tags.
    static std::string ForConsole(std::string_view text, bool colours);
};

} // namespace Engine

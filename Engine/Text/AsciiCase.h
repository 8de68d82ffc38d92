#pragma once

#include <string_view>

namespace Engine {

// Case-blind comparison byte by byte, as HTTP header names and control paths want it.
class AsciiCase {
public:
    // Same length and the same bytes after std::tolower.
    static bool Equals(std::string_view a, std::string_view b);
};

} // namespace Engine

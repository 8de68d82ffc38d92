#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// One vertex + fragment module pair compiled with one combination of keywords.
struct GraphicsProgramVariant {
    uint32_t keywordMask = 0; // bit i set: keywords[i] was defined
    // Must stay valid for the whole process: pipelines are cached by these addresses.
    const uint32_t* vertexCode = nullptr;
    size_t vertexWordCount = 0;
    const uint32_t* fragmentCode = nullptr;
    size_t fragmentWordCount = 0;
};

// A draw program as embedded in the binary by orvex_add_graphics_program (cmake/). Plain
// data: a test may build one by hand with fewer variants.
struct GraphicsProgramSource {
    std::string name;
    std::vector<std::string> keywords;
    std::vector<GraphicsProgramVariant> variants;
};

} // namespace Engine

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// One SPIR-V module: one kernel compiled with one combination of keywords.
struct ComputeKernelVariant {
    uint32_t kernel = 0;       // index into ComputeProgramSource::kernels
    uint32_t keywordMask = 0;  // bit i set: keywords[i] was defined
    // Must stay valid for the whole process: pipelines are cached by this address.
    const uint32_t* code = nullptr;
    size_t wordCount = 0;
};

// A compute program as embedded in the binary by orvex_add_compute_program (cmake/).
// Plain data: a test may copy one and drop a kernel to make a program that lacks it.
struct ComputeProgramSource {
    std::string name;
    std::vector<std::string> kernels;
    std::vector<std::string> keywords;
    std::vector<ComputeKernelVariant> variants;
};

} // namespace Engine

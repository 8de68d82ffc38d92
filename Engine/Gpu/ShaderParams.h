#pragma once

#include <string>
#include <string_view>

namespace Engine {

// The process-wide registry of shader parameter names. A name becomes an integer handle once
// (handles start at 1 and are never reused); programs match handles to the names in their
// SPIR-V. Main thread only.
class ShaderParams {
public:
    static int PropertyToID(std::string_view name);
    // The name behind a handle; throws for a handle that was never given out.
    static const std::string& PropertyName(int id);
};

} // namespace Engine

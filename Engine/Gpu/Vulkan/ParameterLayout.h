#pragma once

// Private to Engine/Gpu: what a SPIR-V module declares in its parameter block.

#include "Engine/Gpu/ShaderValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Vulkan {

enum class ParameterKind { Int, UInt, Float, Vector4, Matrix4x4, Buffer, Counter };

struct ParameterMember {
    std::string name;
    int nameId = 0;    // ShaderParams handle of the name; for a counter, of the buffer it counts
    ParameterKind kind = ParameterKind::Int;
    uint32_t offset = 0;
};

struct ParameterLayout {
    uint32_t size = 0;  // 0: the module has no parameter block
    std::vector<ParameterMember> members;
};

// Reflects the uniform block at set 0, binding 0 with spirv-cross. Throws when the module
// declares any other resource or a member of a type the engine does not set; `where` names the
// module in the message.
ParameterLayout ReflectParameterLayout(const uint32_t* code, size_t wordCount, const std::string& where);

const char* ToString(ParameterKind kind);

// Writes the block (already zeroed) from the lookup: a value not found stays zero, a buffer
// not found or disposed throws. Messages start with `where` and name the parameter.
void WriteParameterBlock(const ParameterLayout& layout, const ShaderValueLookup& values, uint8_t* block,
                         const std::string& where, const char* caller);

} // namespace Engine::Vulkan

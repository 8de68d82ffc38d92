#pragma once

#include "Engine/Gpu/ComputeProgramSource.h"
#include "Engine/Gpu/GraphicsBuffer.h"
#include "Engine/Math/Matrix4x4.h"
#include "Engine/Math/Vector4.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

namespace Vulkan { class ProgramResource; }

// A compute program made from embedded SPIR-V: named kernels, keywords, program-wide values and
// per-kernel buffer bindings, all set by parameter handle (ShaderParams::PropertyToID).
//
// The shader side: each kernel declares its parameters once, as members of one uniform block at
// set 0, binding 0. Values are int, uint, float, vec4 or mat4 members; buffers are
// GL_EXT_buffer_reference members bound to the buffer's device address; a buffer-reference
// member named "<buffer>_counter" receives the hidden counter of the buffer bound as <buffer>.
//
// A ComputeProgram is a handle: copies share the program, its keywords, values and bindings.
class ComputeProgram {
public:
    ComputeProgram() = default;  // no program
    explicit ComputeProgram(const ComputeProgramSource& source);

    bool IsValid() const { return m_resource != nullptr; }
    explicit operator bool() const { return IsValid(); }
    bool operator==(const ComputeProgram& other) const { return m_resource == other.m_resource; }

    const std::string& Name() const;

    int KernelCount() const;
    // The kernel's index, or -1 when the program has no kernel of that name.
    int FindKernel(std::string_view name) const;
    const std::string& KernelName(int kernel) const;
    // Whether the kernel exists, has a module for every keyword combination and the device runs
    // compute programs.
    bool IsSupported(int kernel) const;

    // Keywords are state of the program object: they choose the variant of every later dispatch.
    // Naming a keyword the program does not declare throws.
    bool HasKeyword(std::string_view keyword) const;
    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    void SetKeyword(std::string_view keyword, bool enabled);
    bool IsKeywordEnabled(std::string_view keyword) const;

    // Program-wide values, seen by every kernel that declares the parameter.
    void SetInt(int nameId, int32_t value);
    void SetFloat(int nameId, float value);
    void SetVector(int nameId, const Vector4& value);
    void SetMatrix(int nameId, const Matrix4x4& value);
    // Binds a buffer to one kernel.
    void SetBuffer(int kernel, int nameId, const GraphicsBuffer& buffer);

    // Runs the kernel now with the current values and bindings, and waits for it.
    void Dispatch(int kernel, uint32_t groupsX, uint32_t groupsY = 1, uint32_t groupsZ = 1);

    // Backend access.
    Vulkan::ProgramResource& Resource(const char* caller) const;

private:
    std::shared_ptr<Vulkan::ProgramResource> m_resource;
};

} // namespace Engine

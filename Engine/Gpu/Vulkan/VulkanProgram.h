#pragma once

// Private to Engine/Gpu: the state behind a ComputeProgram handle.

#include "Engine/Gpu/ComputeProgramSource.h"
#include "Engine/Gpu/GraphicsBuffer.h"
#include "Engine/Gpu/ShaderValue.h"
#include "Engine/Gpu/Vulkan/ParameterLayout.h"
#include "Engine/Gpu/Vulkan/VulkanDevice.h"
#include "Engine/Math/Matrix4x4.h"
#include "Engine/Math/Vector4.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Engine::Vulkan {

class ProgramResource {
public:
    explicit ProgramResource(const ComputeProgramSource& source);

    struct Variant {
        const ComputeKernelVariant* code = nullptr;  // null: the source has no such module
        ParameterLayout layout;
    };

    const ComputeProgramSource& Source() const { return m_source; }
    const std::string& Name() const { return m_source.name; }
    int KernelCount() const { return static_cast<int>(m_source.kernels.size()); }
    void CheckKernel(int kernel, const char* caller) const;
    bool KernelComplete(int kernel) const;

    int KeywordIndex(std::string_view keyword, const char* caller) const;
    uint32_t KeywordMask() const { return m_keywordMask; }
    void SetKeywordMask(uint32_t mask) { m_keywordMask = mask; }

    // Values only; buffers are bound per kernel with SetBuffer.
    void SetValue(int nameId, ShaderValue value) { m_values[nameId] = std::move(value); }
    void SetBuffer(int kernel, int nameId, const GraphicsBuffer& buffer) { m_bindings[kernel][nameId] = buffer; }

    // The variant of `kernel` for the current keywords, its pipeline built at first use.
    const Variant& CurrentVariant(int kernel, const char* caller) const;
    // The variant of `kernel` for the given keywords, whatever the program's own.
    const Variant& VariantFor(int kernel, uint32_t keywordMask, const char* caller) const;
    VkPipeline Pipeline(const Variant& variant, int kernel);

    // Writes the parameter block of `variant` from the current values and bindings.
    void WriteParameters(const Variant& variant, int kernel, uint8_t* block, const char* caller) const;
    // The same from a draw's values instead (a draw's preparation kernel).
    void WriteParameters(const Variant& variant, int kernel, const ShaderValueLookup& values, uint8_t* block,
                         const char* caller) const;

private:
    std::shared_ptr<Device> m_device;
    ComputeProgramSource m_source;
    std::vector<Variant> m_variants;  // kernel * 2^keywords + mask
    uint32_t m_keywordMask = 0;
    std::unordered_map<int, ShaderValue> m_values;
    std::vector<std::unordered_map<int, ShaderValue>> m_bindings;  // per kernel, buffers only
};

} // namespace Engine::Vulkan

#pragma once

// Private to Engine/Gpu: the state behind a GraphicsProgram handle.

#include "Engine/Gpu/GraphicsProgram.h"
#include "Engine/Gpu/ShaderValue.h"
#include "Engine/Gpu/Vulkan/ParameterLayout.h"
#include "Engine/Gpu/Vulkan/VulkanDevice.h"

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace Engine::Vulkan {

class GraphicsProgramResource {
public:
    explicit GraphicsProgramResource(const GraphicsProgramSource& source);
    GraphicsProgramResource(const GraphicsProgramResource&) = delete;
    GraphicsProgramResource& operator=(const GraphicsProgramResource&) = delete;
    ~GraphicsProgramResource();

    struct Variant {
        const GraphicsProgramVariant* code = nullptr;
        ParameterLayout layout;  // the block as both stages see it
        uint32_t vertexInputs = 0;  // bit i: the vertex stage reads location i (0 or 1)
    };

    const GraphicsProgramSource& Source() const { return m_source; }
    const std::string& Name() const { return m_source.name; }
    // Null when the program has no variant for the mask.
    const Variant* Find(uint32_t keywordMask) const;
    // Throws, naming the keywords, when the program has no variant for the mask.
    const Variant& Get(uint32_t keywordMask, const char* caller) const;

    // The pipeline of the variant for targets of `format`, built at first use.
    VkPipeline Pipeline(const Variant& variant, VkFormat format, BlendMode blend);

    // Writes the variant's parameter block (already zeroed) from the lookup.
    void WriteParameters(const Variant& variant, const ShaderValueLookup& values, uint8_t* block,
                         const char* caller) const;

private:
    std::string KeywordText(uint32_t mask) const;

    std::shared_ptr<Device> m_device;
    GraphicsProgramSource m_source;
    std::vector<Variant> m_variants;  // in the order of m_source.variants
    std::map<std::tuple<const Variant*, VkFormat, BlendMode>, VkPipeline> m_pipelines;
};

} // namespace Engine::Vulkan

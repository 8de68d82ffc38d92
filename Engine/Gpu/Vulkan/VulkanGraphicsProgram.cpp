/*
 * Holds the variants of a vertex and fragment program and builds their Vulkan pipelines on demand.
 * Construction checks each variant, reflects both stages and merges their parameters into one
 * layout, noting which vertex inputs are read. Drawing code then picks a variant by keyword mask,
 * asks for its pipeline and writes its parameter block. Variants point into the program's own copy
 * of the source, and pipelines are cached under the address of their variant, so neither
 * collection may change after construction.
 */
#include "Engine/Gpu/Vulkan/VulkanGraphicsProgram.h"

#include "Engine/Gpu/Vulkan/VulkanBuffer.h"
#include "Engine/Gpu/Vulkan/VulkanTarget.h"

#include <spirv_cross/spirv_cross.hpp>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Engine::Vulkan {
namespace {

// Sizes in bytes, used to test whether two parameters overlap. Kinds without a case of their own
// count as 4 bytes, so a new wider kind needs a case here or an overlap could go unnoticed.
uint32_t MemberSize(ParameterKind kind) {
    switch (kind) {
    case ParameterKind::Vector4: return 16;
    case ParameterKind::Matrix4x4: return 64;
    case ParameterKind::Buffer:
    case ParameterKind::Counter: return 8;
    default: return 4;
    }
}

// One block seen by both stages: a parameter either stage names sits at the same offset in
// both, and no two parameters share bytes.
ParameterLayout MergeStages(ParameterLayout vertex, const ParameterLayout& fragment, const std::string& where) {
    // A fragment parameter known by name to the vertex stage must match it in offset and kind, and
    // is then not added again. A new one must be clear of every member gathered so far.
    for (const ParameterMember& f : fragment.members) {
        auto same = std::find_if(vertex.members.begin(), vertex.members.end(),
                                 [&](const ParameterMember& v) { return v.name == f.name; });
        if (same != vertex.members.end()) {
            if (same->offset != f.offset || same->kind != f.kind)
                throw std::runtime_error(where + ": parameter '" + f.name + "' is a " + ToString(same->kind) +
                                         " at byte " + std::to_string(same->offset) + " in the vertex stage but a " +
                                         ToString(f.kind) + " at byte " + std::to_string(f.offset) +
                                         " in the fragment stage");
            continue;
        }
        // Ranges are half open, so parameters that merely touch are fine. Against a vertex Vector4
        // at byte 0, a fragment float at 12 is refused because 12 < 16, while one at 16 is added.
        for (const ParameterMember& v : vertex.members)
            if (f.offset < v.offset + MemberSize(v.kind) && v.offset < f.offset + MemberSize(f.kind))
                throw std::runtime_error(where + ": fragment parameter '" + f.name + "' shares bytes with vertex parameter '" +
                                         v.name + "'; declare one parameter block for both stages");
        vertex.members.push_back(f);
    }
    // The block must reach the end of the longer stage: sizes of 32 and 48 give 48.
    vertex.size = std::max(vertex.size, fragment.size);
    return vertex;
}

// The vertex inputs a module reads: location 0 as vec3 (the position) and location 1 as uvec3
// (the same bits); nothing else is fed.
uint32_t ReflectVertexInputs(const uint32_t* code, size_t wordCount, const std::string& where) {
    uint32_t used = 0;
    try {
        spirv_cross::Compiler compiler(code, wordCount);
        // Built-in inputs such as the vertex index are not listed among the stage inputs, so a
        // shader that uses only those gives 0.
        for (const spirv_cross::Resource& input : compiler.get_shader_resources().stage_inputs) {
            const uint32_t location = compiler.get_decoration(input.id, spv::DecorationLocation);
            const spirv_cross::SPIRType& type = compiler.get_type(input.type_id);
            const bool fits = type.vecsize == 3 && type.columns == 1 && type.array.empty() &&
                              ((location == 0 && type.basetype == spirv_cross::SPIRType::Float) ||
                               (location == 1 && type.basetype == spirv_cross::SPIRType::UInt));
            // This error passes the handler below, which catches only the reflection library's
            // own, more derived type.
            if (!fits)
                throw std::runtime_error(where + " reads vertex input '" + input.name + "' at location " +
                                         std::to_string(location) +
                                         "; meshes feed location 0 as vec3 and location 1 as uvec3");
            // The check above leaves only locations 0 and 1, which keeps the shift in range. A
            // module that reads both gives 3.
            used |= 1u << location;
        }
    } catch (const spirv_cross::CompilerError& e) {
        throw std::runtime_error(where + " cannot be reflected: " + e.what());
    }
    return used;
}

VkPipelineColorBlendAttachmentState BlendState(BlendMode blend) {
    VkPipelineColorBlendAttachmentState s{};
    s.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                       VK_COLOR_COMPONENT_A_BIT;
    // Blending stays disabled here, so the source replaces the target's colour and alpha.
    if (blend == BlendMode::Opaque)
        return s;
    s.blendEnable = VK_TRUE;
    // Alpha mode scales the source colour by its alpha; the remaining mode adds it as it is, which
    // suits colours already multiplied by alpha. With source 1.0, alpha 0.25 and target 0.4, Alpha
    // gives 0.25 + 0.3 = 0.55 and the other gives 1.3 before any clamping by the format.
    s.srcColorBlendFactor = blend == BlendMode::Alpha ? VK_BLEND_FACTOR_SRC_ALPHA : VK_BLEND_FACTOR_ONE;
    s.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    s.colorBlendOp = VK_BLEND_OP_ADD;
    // Alpha accumulates coverage "over" in both modes.
    s.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    s.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    s.alphaBlendOp = VK_BLEND_OP_ADD;
    return s;
}

} // namespace

GraphicsProgramResource::GraphicsProgramResource(const GraphicsProgramSource& source)
    : m_device(Device::Shared()), m_source(source) {
    const char* where = "GraphicsProgram::GraphicsProgram()";
    // The limit also keeps the shifts by keyword count and keyword index below the width of a
    // 32-bit mask.
    if (m_source.keywords.size() > 16)
        throw std::invalid_argument(std::string(where) + ": program '" + m_source.name + "' has " +
                                    std::to_string(m_source.keywords.size()) + " keywords; at most 16 are supported");
    m_variants.reserve(m_source.variants.size());
    for (const GraphicsProgramVariant& v : m_source.variants) {  // our copy: variants point into it
        const std::string name = std::string(where) + ": program '" + m_source.name + "' (keywords " +
                                 KeywordText(v.keywordMask) + ")";
        // A mask may only use bits of declared keywords. With two keywords, masks 0 to 3 shift
        // down to 0 and pass, while 4 gives 1 and is refused.
        if ((v.keywordMask >> m_source.keywords.size()) != 0 || !v.vertexCode || !v.vertexWordCount ||
            !v.fragmentCode || !v.fragmentWordCount)
            throw std::invalid_argument(name + " holds a variant it does not declare or without both stages");
        // Looks only at the variants stored so far, so the second of a pair is the one reported.
        if (Find(v.keywordMask))
            throw std::invalid_argument(name + " holds two variants for the same keywords");
        Variant slot;
        slot.code = &v;
        slot.layout = MergeStages(ReflectParameterLayout(v.vertexCode, v.vertexWordCount, name + " vertex stage"),
                                  ReflectParameterLayout(v.fragmentCode, v.fragmentWordCount, name + " fragment stage"),
                                  name);
        slot.vertexInputs = ReflectVertexInputs(v.vertexCode, v.vertexWordCount, name + " vertex stage");
        // Checked once here, so that drawing never asks the parameter arena for a block above its
        // maximum.
        if (slot.layout.size > ParameterArena::k_maxBlockBytes)
            throw std::invalid_argument(name + ": its parameter block of " + std::to_string(slot.layout.size) +
                                        " bytes is larger than " + std::to_string(ParameterArena::k_maxBlockBytes));
        m_variants.push_back(std::move(slot));
    }
}

// Vulkan requires that no pending submission still uses these pipelines. The shared device pointer
// keeps the device alive until this body has run.
GraphicsProgramResource::~GraphicsProgramResource() {
    for (auto& [key, pipeline] : m_pipelines)
        vkDestroyPipeline(m_device->Handle(), pipeline, nullptr);
}

// Lists the names of the set bits in declaration order: mask 5 of A, B and C gives "A C". Bits
// beyond the declared keywords are left out, so a mask holding only such bits reads "none".
std::string GraphicsProgramResource::KeywordText(uint32_t mask) const {
    std::string text;
    for (size_t i = 0; i < m_source.keywords.size(); ++i)
        if (mask & (1u << i))
            text += (text.empty() ? "" : " ") + m_source.keywords[i];
    return text.empty() ? "none" : text;
}

const GraphicsProgramResource::Variant* GraphicsProgramResource::Find(uint32_t keywordMask) const {
    for (const Variant& v : m_variants)
        if (v.code->keywordMask == keywordMask)
            return &v;
    return nullptr;
}

const GraphicsProgramResource::Variant& GraphicsProgramResource::Get(uint32_t keywordMask, const char* caller) const {
    if (const Variant* v = Find(keywordMask))
        return *v;
    throw std::runtime_error(std::string(caller) + ": program '" + m_source.name + "' has no variant for keywords " +
                             KeywordText(keywordMask));
}

VkPipeline GraphicsProgramResource::Pipeline(const Variant& variant, VkFormat format, BlendMode blend) {
    // The key holds the variant's address, so the argument must be a reference obtained from this
    // object's Find or Get, not a copy. Render pass load operation and layout are not part of the
    // key, as they do not affect which passes a pipeline may be used with.
    const auto key = std::make_tuple(&variant, format, blend);
    if (auto it = m_pipelines.find(key); it != m_pipelines.end())
        return it->second;
    const std::string where = "GraphicsProgram: program '" + m_source.name + "' (keywords " +
                              KeywordText(variant.code->keywordMask) + ")";
    VkDevice device = m_device->Handle();
    VkShaderModule modules[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    // Destroys the modules on return and also when an exception leaves the function. Vulkan lets
    // them go once the pipeline exists. Both handles start as null, so a failure at the first
    // module leaves the second skipped.
    struct Cleanup {
        VkDevice device;
        VkShaderModule* modules;
        ~Cleanup() {
            for (int i = 0; i < 2; ++i)
                if (modules[i]) vkDestroyShaderModule(device, modules[i], nullptr);
        }
    } cleanup{device, modules};
    const uint32_t* code[2] = {variant.code->vertexCode, variant.code->fragmentCode};
    const size_t words[2] = {variant.code->vertexWordCount, variant.code->fragmentWordCount};
    for (int i = 0; i < 2; ++i) {
        auto info = Make<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
        // Vulkan takes the size in bytes, while the source counts 32-bit words.
        info.codeSize = words[i] * sizeof(uint32_t);
        info.pCode = code[i];
        Check(vkCreateShaderModule(device, &info, nullptr, &modules[i]), (where + ": vkCreateShaderModule").c_str());
    }
    VkPipelineShaderStageCreateInfo stages[2] = {};
    const VkShaderStageFlagBits stageBits[2] = {VK_SHADER_STAGE_VERTEX_BIT, VK_SHADER_STAGE_FRAGMENT_BIT};
    for (int i = 0; i < 2; ++i) {
        stages[i].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        stages[i].stage = stageBits[i];
        stages[i].module = modules[i];
        stages[i].pName = "main";
    }

    // One binding of float3 vertices, read as floats, as the same bits as integers, or both.
    VkVertexInputBindingDescription binding{0, 12, VK_VERTEX_INPUT_RATE_VERTEX};
    // Both attributes start at byte 0 of the same binding; only the format differs.
    const VkVertexInputAttributeDescription offered[2] = {{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
                                                          {1, 0, VK_FORMAT_R32G32B32_UINT, 0}};
    VkVertexInputAttributeDescription attributes[2];
    uint32_t attributeCount = 0;
    // Packs the used attributes to the front. If only location 1 is read the mask is 2, and the
    // integer attribute becomes entry 0 with a count of 1.
    for (uint32_t location = 0; location < 2; ++location)
        if (variant.vertexInputs & (1u << location))
            attributes[attributeCount++] = offered[location];
    auto vertexInput = Make<VkPipelineVertexInputStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
    // A stage that reads no vertex input declares no binding, and the pointers are then ignored.
    vertexInput.vertexBindingDescriptionCount = attributeCount ? 1 : 0;
    vertexInput.pVertexBindingDescriptions = &binding;
    vertexInput.vertexAttributeDescriptionCount = attributeCount;
    vertexInput.pVertexAttributeDescriptions = attributes;

    auto assembly = Make<VkPipelineInputAssemblyStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    auto viewport = Make<VkPipelineViewportStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
    // The counts are fixed here, but the rectangles are dynamic and must be set while recording.
    // That lets one pipeline serve targets of every size.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    auto raster = Make<VkPipelineRasterizationStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    // Both faces are drawn, so the winding of a mesh, and the flip from a viewport of negative
    // height, do not hide triangles.
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    // Vulkan requires a width of 1 unless wide lines are enabled, even though only filled
    // triangles are drawn.
    raster.lineWidth = 1.0f;
    auto multisample = Make<VkPipelineMultisampleStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
    // Must match the sample count of the attachment in the render pass.
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    auto depth = Make<VkPipelineDepthStencilStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO);
    const VkPipelineColorBlendAttachmentState attachment = BlendState(blend);
    auto colorBlend = Make<VkPipelineColorBlendStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
    // Must equal the number of colour attachments in the subpass the pipeline is used with.
    colorBlend.attachmentCount = 1;
    colorBlend.pAttachments = &attachment;
    const VkDynamicState dynamicStates[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    auto dynamic = Make<VkPipelineDynamicStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamicStates;

    // Stores pointers to the local structures above, so they must all stay in scope until the
    // create call.
    auto info = Make<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO);
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &colorBlend;
    info.pDynamicState = &dynamic;
    info.layout = m_device->ComputePipelineLayout();  // the one parameter set, seen by every stage
    // Any pass of the same format is compatible with this one.
    info.renderPass = RenderPasses::Get(format, true, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    info.subpass = 0;
    VkPipeline pipeline = VK_NULL_HANDLE;
    Check(vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline),
          (where + ": vkCreateGraphicsPipelines").c_str());
    // Reached only after creation has been checked, so a failed build is not cached and the next
    // request tries again.
    m_pipelines.emplace(key, pipeline);
    return pipeline;
}

void GraphicsProgramResource::WriteParameters(const Variant& variant, const ShaderValueLookup& values,
                                              uint8_t* block, const char* caller) const {
    // The merged layout drives a single write that serves both stages. The program name goes into
    // the text used for errors.
    WriteParameterBlock(variant.layout, values, block, std::string(caller) + ": program '" + m_source.name + "'", caller);
}

} // namespace Engine::Vulkan

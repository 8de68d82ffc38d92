/*
 * Keeps a compute program's modules in a flat table indexed by kernel and keyword mask, together
 * with the values and buffer bindings set on it. Construction fills and checks the table, and
 * lookups return a variant or throw with the caller's name. A dispatch takes a variant, asks the
 * device for its pipeline and writes its parameter block, either from the program's own state or
 * from a lookup supplied by the caller.
 */
#include "Engine/Gpu/Vulkan/VulkanProgram.h"

#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Gpu/Vulkan/VulkanBuffer.h"

#include <cstring>
#include <stdexcept>

namespace Engine::Vulkan {

ProgramResource::ProgramResource(const ComputeProgramSource& source)
    : m_device(Device::Shared()), m_source(source) {
    const char* where = "ComputeProgram::ComputeProgram()";
    if (m_source.keywords.size() > 8)
        throw std::invalid_argument(std::string(where) + ": program '" + m_source.name + "' has " +
                                    std::to_string(m_source.keywords.size()) + " keywords; at most 8 are supported");
    // Each kernel owns a row with one slot per keyword combination. Three keywords give rows of 8,
    // so kernel 2 with mask 5 is slot 2 * 8 + 5 = 21. The limit of 8 keywords keeps a row at 256
    // slots or fewer.
    const size_t perKernel = size_t(1) << m_source.keywords.size();
    m_variants.resize(m_source.kernels.size() * perKernel);
    m_bindings.resize(m_source.kernels.size());
    for (const ComputeKernelVariant& v : m_source.variants) {  // our copy: slots point into it
        if (v.kernel >= m_source.kernels.size() || v.keywordMask >= perKernel || !v.code || v.wordCount == 0)
            throw std::invalid_argument(std::string(where) + ": program '" + m_source.name +
                                        "' holds a module for kernel " + std::to_string(v.kernel) +
                                        ", keyword mask " + std::to_string(v.keywordMask) + " that it does not declare");
        // Slots that receive no module keep a null code pointer, which is how the lookups
        // recognise a missing combination. A second module for the same kernel and mask replaces
        // the first.
        Variant& slot = m_variants[v.kernel * perKernel + v.keywordMask];
        slot.code = &v;
        slot.layout = ReflectParameterLayout(v.code, v.wordCount,
                                             std::string(where) + ": kernel '" + m_source.name + "." +
                                                 m_source.kernels[v.kernel] + "' (keyword mask " +
                                                 std::to_string(v.keywordMask) + ")");
    }
}

void ProgramResource::CheckKernel(int kernel, const char* caller) const {
    if (kernel < 0 || kernel >= KernelCount())
        throw std::out_of_range(std::string(caller) + ": program '" + m_source.name + "' has no kernel " +
                                std::to_string(kernel));
}

// Answers false for a bad index instead of throwing. A program without keywords has a single slot
// per kernel to check.
bool ProgramResource::KernelComplete(int kernel) const {
    if (kernel < 0 || kernel >= KernelCount())
        return false;
    const size_t perKernel = size_t(1) << m_source.keywords.size();
    for (size_t mask = 0; mask < perKernel; ++mask)
        if (!m_variants[kernel * perKernel + mask].code)
            return false;
    return true;
}

int ProgramResource::KeywordIndex(std::string_view keyword, const char* caller) const {
    for (size_t i = 0; i < m_source.keywords.size(); ++i)
        if (m_source.keywords[i] == keyword)
            return static_cast<int>(i);
    // Passing a null caller turns the call into a query that answers -1 for an unknown keyword;
    // with a caller it throws.
    if (caller)
        throw std::invalid_argument(std::string(caller) + ": program '" + m_source.name + "' has no keyword '" +
                                    std::string(keyword) + "'");
    return -1;
}

const ProgramResource::Variant& ProgramResource::CurrentVariant(int kernel, const char* caller) const {
    return VariantFor(kernel, m_keywordMask, caller);
}

const ProgramResource::Variant& ProgramResource::VariantFor(int kernel, uint32_t keywordMask, const char* caller) const {
    CheckKernel(kernel, caller);
    const size_t perKernel = size_t(1) << m_source.keywords.size();
    // The mask is tested before indexing because a large one would land in another kernel's row:
    // with two keywords, kernel 0 and mask 4 would select kernel 1 with mask 0.
    const Variant* v = keywordMask < perKernel ? &m_variants[kernel * perKernel + keywordMask] : nullptr;
    if (!v || !v->code)
        throw std::runtime_error(std::string(caller) + ": program '" + m_source.name + "' has no module for kernel '" +
                                 m_source.kernels[kernel] + "' with keyword mask " + std::to_string(keywordMask));
    return *v;
}

VkPipeline ProgramResource::Pipeline(const Variant& variant, int kernel) {
    // Indexes the kernel names unchecked, so the kernel must be the one that was given to
    // VariantFor or CurrentVariant.
    return m_device->ComputePipeline(variant.code->code, variant.code->wordCount,
                                     "ComputeProgram: kernel '" + m_source.name + "." + m_source.kernels[kernel] + "'");
}

namespace {
// A kernel's own buffer bindings, then the program's values.
class KernelValues : public ShaderValueLookup {
public:
    // Holds references, not copies, so it must not outlive the two maps.
    KernelValues(const std::unordered_map<int, ShaderValue>& bindings, const std::unordered_map<int, ShaderValue>& values)
        : m_bindings(bindings), m_values(values) {}
    const ShaderValue* Find(int nameId) const override {
        // A binding hides a program value of the same name, for this kernel only. Null means that
        // neither map has the name.
        if (auto it = m_bindings.find(nameId); it != m_bindings.end())
            return &it->second;
        auto it = m_values.find(nameId);
        return it == m_values.end() ? nullptr : &it->second;
    }

private:
    const std::unordered_map<int, ShaderValue>& m_bindings;
    const std::unordered_map<int, ShaderValue>& m_values;
};
} // namespace

void ProgramResource::WriteParameters(const Variant& variant, int kernel, uint8_t* block, const char* caller) const {
    // The temporary lookup lives until the call returns, which is long enough as the block is
    // filled within it. The kernel must already be checked, since it indexes the bindings
    // directly.
    WriteParameters(variant, kernel, KernelValues(m_bindings[kernel], m_values), block, caller);
}

// Reads only the given lookup, so bindings and values set on the program do not take part. Draw
// preparations come this way with the values of their draw.
void ProgramResource::WriteParameters(const Variant& variant, int kernel, const ShaderValueLookup& values,
                                      uint8_t* block, const char* caller) const {
    WriteParameterBlock(variant.layout, values, block,
                        std::string(caller) + ": kernel '" + m_source.name + "." + m_source.kernels[kernel] + "'", caller);
}

} // namespace Engine::Vulkan

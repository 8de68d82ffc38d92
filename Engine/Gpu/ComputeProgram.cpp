/*
 * Forwards each call on a program handle to the shared Vulkan program resource, after checking
 * that there is one. Setters change state kept in that resource, and a later Dispatch runs with
 * it. Dispatch wraps itself as a one-command list and goes through the same executor as recorded
 * command buffers, so immediate and recorded work share one path.
 */
#include "Engine/Gpu/ComputeProgram.h"

#include "Engine/Gpu/GpuCommands.h"
#include "Engine/Gpu/Vulkan/VulkanExecutor.h"
#include "Engine/Gpu/Vulkan/VulkanProgram.h"

#include <stdexcept>

namespace Engine {

ComputeProgram::ComputeProgram(const ComputeProgramSource& source)
    : m_resource(std::make_shared<Vulkan::ProgramResource>(source)) {}

// Gate for the other methods: each passes its own name, so a call on a default-constructed handle
// throws logic_error naming the method that was used.
Vulkan::ProgramResource& ComputeProgram::Resource(const char* caller) const {
    if (!m_resource)
        throw std::logic_error(std::string(caller) + ": no program");
    return *m_resource;
}

const std::string& ComputeProgram::Name() const { return Resource("ComputeProgram::Name()").Name(); }

int ComputeProgram::KernelCount() const { return Resource("ComputeProgram::KernelCount()").KernelCount(); }

int ComputeProgram::FindKernel(std::string_view name) const {
    const auto& kernels = Resource("ComputeProgram::FindKernel()").Source().kernels;
    // Linear search; if a name occurs twice, the lower index wins.
    for (size_t i = 0; i < kernels.size(); ++i)
        if (kernels[i] == name)
            return static_cast<int>(i);
    return -1;
}

const std::string& ComputeProgram::KernelName(int kernel) const {
    const Vulkan::ProgramResource& r = Resource("ComputeProgram::KernelName()");
    // Comes before the indexing below, because operator[] has no range check.
    r.CheckKernel(kernel, "ComputeProgram::KernelName()");
    return r.Source().kernels[kernel];
}

// The index goes on without CheckKernel, as a kernel that does not exist is a valid question here.
bool ComputeProgram::IsSupported(int kernel) const {
    // Every device we start runs compute programs, so the modules decide.
    return Resource("ComputeProgram::IsSupported()").KernelComplete(kernel);
}

bool ComputeProgram::HasKeyword(std::string_view keyword) const {
    // The null caller asks for a negative result instead of an exception when the keyword is not
    // declared; the other keyword methods pass their name.
    return Resource("ComputeProgram::HasKeyword()").KeywordIndex(keyword, nullptr) >= 0;
}

void ComputeProgram::SetKeyword(std::string_view keyword, bool enabled) {
    Vulkan::ProgramResource& r = Resource("ComputeProgram::SetKeyword()");
    // Keyword i owns bit i, the same layout as ComputeKernelVariant::keywordMask. With mask 5,
    // disabling index 2 clears bit 4 and leaves 1; enabling index 1 gives 7. The shift is defined
    // only for indices 0 to 31.
    const uint32_t bit = 1u << r.KeywordIndex(keyword, "ComputeProgram::SetKeyword()");
    r.SetKeywordMask(enabled ? (r.KeywordMask() | bit) : (r.KeywordMask() & ~bit));
}

void ComputeProgram::EnableKeyword(std::string_view keyword) { SetKeyword(keyword, true); }
void ComputeProgram::DisableKeyword(std::string_view keyword) { SetKeyword(keyword, false); }

bool ComputeProgram::IsKeywordEnabled(std::string_view keyword) const {
    const Vulkan::ProgramResource& r = Resource("ComputeProgram::IsKeywordEnabled()");
    const int index = r.KeywordIndex(keyword, "ComputeProgram::IsKeywordEnabled()");
    return (r.KeywordMask() >> index) & 1u;
}

void ComputeProgram::SetInt(int nameId, int32_t value) { Resource("ComputeProgram::SetInt()").SetValue(nameId, value); }
void ComputeProgram::SetFloat(int nameId, float value) { Resource("ComputeProgram::SetFloat()").SetValue(nameId, value); }
void ComputeProgram::SetVector(int nameId, const Vector4& value) {
    Resource("ComputeProgram::SetVector()").SetValue(nameId, value);
}
void ComputeProgram::SetMatrix(int nameId, const Matrix4x4& value) {
    Resource("ComputeProgram::SetMatrix()").SetValue(nameId, value);
}

void ComputeProgram::SetBuffer(int kernel, int nameId, const GraphicsBuffer& buffer) {
    Vulkan::ProgramResource& r = Resource("ComputeProgram::SetBuffer()");
    r.CheckKernel(kernel, "ComputeProgram::SetBuffer()");
    // The result is dropped: the call is there to refuse an empty or disposed buffer. Program,
    // kernel and buffer are all checked before the binding changes, so a refused call leaves the
    // old one in place.
    buffer.Resource("ComputeProgram::SetBuffer()");
    r.SetBuffer(kernel, nameId, buffer);
}

void ComputeProgram::Dispatch(int kernel, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) {
    // This command does not pass through CommandBuffer::Record, so the kernel is checked here.
    Resource("ComputeProgram::Dispatch()").CheckKernel(kernel, "ComputeProgram::Dispatch()");
    // The command holds a copy of this handle, which keeps the program alive until the executor
    // returns.
    const GpuCommand command = GpuCommands::DispatchCompute{*this, kernel, groupsX, groupsY, groupsZ};
    // A span over the single local command; the last argument is where Graphics passes a command
    // buffer's name, and there is none here.
    Vulkan::ExecuteCommands({&command, 1}, "ComputeProgram::Dispatch()", {});
}

} // namespace Engine

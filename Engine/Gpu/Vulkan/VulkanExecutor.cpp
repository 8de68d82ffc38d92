/*
 * Walks a list of recorded commands and turns it into one submission. Commands that set a value or
 * a binding only change state held by their program, while dispatches, counter fills and counter
 * copies record device work. The executor carries one flag between them, telling whether earlier
 * work may have written memory; it decides when a barrier is needed before the next device command
 * and before the host reads the results.
 */
#include "Engine/Gpu/Vulkan/VulkanExecutor.h"

#include "Engine/Gpu/Vulkan/VulkanBuffer.h"
#include "Engine/Gpu/Vulkan/VulkanProgram.h"

#include <stdexcept>

namespace Engine::Vulkan {

void ExecuteCommands(std::span<const GpuCommand> commands, const char* caller, const std::string& listName) {
    // An empty list returns before the device is touched, so it causes no submission.
    if (commands.empty())
        return;
    Device& device = Device::Get();
    device.SubmitAndWait([&](VkCommandBuffer cb) {
        // The executor lives for one recording and starts with no pending writes.
        CommandExecutor executor(device, cb);
        for (size_t i = 0; i < commands.size(); ++i) {
            std::string context = std::string(caller);
            // A lone command without a list name is reported by the caller's text alone. Otherwise
            // the fourth command of a list named blur reads as the caller followed by "command 3
            // of 'blur'" and its description.
            if (commands.size() > 1 || !listName.empty())
                context += " command " + std::to_string(i) + " of '" + listName + "' (" + Describe(commands[i]) + ")";
            executor.SetContext(std::move(context));
            // The variant's active type selects the Execute overload at compile time, so a command
            // type without a handler fails to build.
            std::visit([&](const auto& c) { executor.Execute(c); }, commands[i]);
        }
        executor.Finish();
    });
}

// Must be called just before recording a command that touches device memory, and that command must
// set the flag again afterwards. The barrier is global, so buffers need no tracking, at the price
// of ordering commands that share nothing. For dispatch, dispatch, copy it is recorded twice:
// before the second dispatch and before the copy.
void CommandExecutor::BeforeDeviceWork() {
    if (!m_pendingWrites)
        return;
    auto barrier = Make<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
    barrier.srcAccessMask = VK_ACCESS_SHADER_WRITE_BIT | VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT | VK_ACCESS_TRANSFER_READ_BIT |
                            VK_ACCESS_TRANSFER_WRITE_BIT | VK_ACCESS_INDIRECT_COMMAND_READ_BIT;
    vkCmdPipelineBarrier(m_cb, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT,
                         VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT |
                             VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT,
                         0, 1, &barrier, 0, nullptr, 0, nullptr);
    m_pendingWrites = false;
}

// Waiting for a fence does not by itself make device writes visible to host reads; this barrier
// does. Call it once, after the last command.
void CommandExecutor::Finish() {
    if (!m_pendingWrites)
        return;
    auto barrier = Make<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
    barrier.srcAccessMask = VK_ACCESS_SHADER_WRITE_BIT | VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    vkCmdPipelineBarrier(m_cb, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT,
                         VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &barrier, 0, nullptr, 0, nullptr);
    m_pendingWrites = false;
}

// Records nothing in the command buffer and leaves the pending flag alone. The value takes effect
// when a later dispatch of this program writes its parameter block.
void CommandExecutor::Execute(const GpuCommands::SetComputeIntParam& c) {
    c.program.Resource(m_context.c_str()).SetValue(c.nameId.id, c.value);
}

void CommandExecutor::Execute(const GpuCommands::SetComputeFloatParam& c) {
    c.program.Resource(m_context.c_str()).SetValue(c.nameId.id, c.value);
}

void CommandExecutor::Execute(const GpuCommands::SetComputeVectorParam& c) {
    c.program.Resource(m_context.c_str()).SetValue(c.nameId.id, c.value);
}

void CommandExecutor::Execute(const GpuCommands::SetComputeMatrixParam& c) {
    c.program.Resource(m_context.c_str()).SetValue(c.nameId.id, c.value);
}

void CommandExecutor::Execute(const GpuCommands::SetComputeBufferParam& c) {
    ProgramResource& program = c.program.Resource(m_context.c_str());
    // Bindings are kept per kernel, so the index is checked before it selects a set of them.
    program.CheckKernel(c.kernel.index, m_context.c_str());
    program.SetBuffer(c.kernel.index, c.nameId.id, c.buffer);
}

void CommandExecutor::Execute(const GpuCommands::DispatchCompute& c) {
    // Points into m_context and stays valid only until the next SetContext.
    const char* caller = m_context.c_str();
    ProgramResource& program = c.program.Resource(caller);
    // The variant follows the program's keyword mask at this place in the list. CurrentVariant
    // also checks the kernel index, which the calls below use unchecked.
    const ProgramResource::Variant& variant = program.CurrentVariant(c.kernel.index, caller);
    VkPipeline pipeline = program.Pipeline(variant, c.kernel.index);
    ParameterArena::Slice slice = m_device.Parameters().Allocate(variant.layout.size);
    program.WriteParameters(variant, c.kernel.index, slice.data, caller);

    const VkPhysicalDeviceLimits& limits = m_device.Limits();
    // Tested per axis and before anything is recorded for this command; a count equal to the limit
    // is accepted.
    if (c.groupsX > limits.maxComputeWorkGroupCount[0] || c.groupsY > limits.maxComputeWorkGroupCount[1] ||
        c.groupsZ > limits.maxComputeWorkGroupCount[2])
        throw std::out_of_range(m_context + ": " + std::to_string(c.groupsX) + " x " + std::to_string(c.groupsY) +
                                " x " + std::to_string(c.groupsZ) + " thread groups exceed the device's " +
                                std::to_string(limits.maxComputeWorkGroupCount[0]) + " x " +
                                std::to_string(limits.maxComputeWorkGroupCount[1]) + " x " +
                                std::to_string(limits.maxComputeWorkGroupCount[2]));
    BeforeDeviceWork();
    vkCmdBindPipeline(m_cb, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline);
    vkCmdBindDescriptorSets(m_cb, VK_PIPELINE_BIND_POINT_COMPUTE, m_device.ComputePipelineLayout(), 0, 1, &slice.set,
                            1, &slice.offset);
    vkCmdDispatch(m_cb, c.groupsX, c.groupsY, c.groupsZ);
    m_pendingWrites = true;
}

void CommandExecutor::Execute(const GpuCommands::SetBufferCounterValue& c) {
    BufferResource& buffer = c.buffer.Resource(m_context.c_str());
    if (!buffer.HasCounter())
        throw std::logic_error(m_context + ": buffer '" + buffer.Name() + "' has no counter");
    BeforeDeviceWork();
    // Vulkan requires a fill's offset and size to be multiples of 4. The counter sits inside the
    // buffer's own memory, so the fill counts as a write to that buffer and the next command must
    // wait for it.
    vkCmdFillBuffer(m_cb, buffer.Handle(), buffer.CounterOffset(), 4, c.value);
    m_pendingWrites = true;
}

void CommandExecutor::Execute(const GpuCommands::CopyCounterValue& c) {
    BufferResource& src = c.source.Resource(m_context.c_str());
    BufferResource& dst = c.destination.Resource(m_context.c_str());
    if (!src.HasCounter())
        throw std::logic_error(m_context + ": buffer '" + src.Name() + "' has no counter");
    // The four bytes must fit whole: in 16 bytes of elements, offset 12 is accepted while 14 and
    // 16 are refused. The sum is made in 64 bits so that an offset near the 32-bit maximum cannot
    // wrap round to a small one.
    if (c.destinationOffsetBytes % 4 != 0 || uint64_t(c.destinationOffsetBytes) + 4 > dst.ElementBytes())
        throw std::out_of_range(m_context + ": byte offset " + std::to_string(c.destinationOffsetBytes) +
                                " does not hold an aligned 4-byte value in buffer '" + dst.Name() + "' of " +
                                std::to_string(dst.ElementBytes()) + " bytes");
    BeforeDeviceWork();
    VkBufferCopy copy{src.CounterOffset(), c.destinationOffsetBytes, 4};
    vkCmdCopyBuffer(m_cb, src.Handle(), dst.Handle(), 1, &copy);
    m_pendingWrites = true;
}

} // namespace Engine::Vulkan

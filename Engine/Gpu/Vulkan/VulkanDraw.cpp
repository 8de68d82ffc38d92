/*
 * Records a batch of indexed mesh draws into one command buffer, submits it and waits. Control
 * runs in fixed phases: the draws are checked, the target is opened, the pipelines are built, and
 * the recording then places the compute preparations before a single render pass that holds the
 * draws. A draw and its preparation take their parameters from the same values object, and what
 * the preparation writes reaches the draw through a barrier.
 */
#include "Engine/Gpu/Vulkan/VulkanDraw.h"

#include "Engine/Gpu/Vulkan/VulkanBuffer.h"
#include "Engine/Gpu/Vulkan/VulkanGraphicsProgram.h"
#include "Engine/Gpu/Vulkan/VulkanProgram.h"

#include <stdexcept>
#include <string>

namespace Engine::Vulkan {
namespace {

// Runs before the target is opened, so a bad draw is refused with no drawing state to undo. The
// index in the message is the position in the span, counted from 0. Draws with a zero count are
// checked too, although they are skipped later.
void CheckDraw(const MeshDraw& d, size_t index, const char* caller) {
    auto fail = [&](const std::string& why) {
        throw std::invalid_argument(std::string(caller) + ": draw " + std::to_string(index) + " " + why);
    };
    if (!d.program)
        fail("has no program");
    if (!d.values)
        fail("has no values");
    const BufferResource& vertices = d.vertices.Resource(caller);
    const BufferResource& indices = d.indices.Resource(caller);
    // The graphics pipelines declare a vertex binding of 12 bytes, so another stride would make
    // the fetch walk the buffer at the wrong step.
    if (vertices.Stride() != 12)
        fail("has vertices of " + std::to_string(vertices.Stride()) + " bytes; they are float3 (12 bytes)");
    if (indices.Stride() != 4)
        fail("has indices of " + std::to_string(indices.Stride()) + " bytes; they are uint32 (4 bytes)");
    // A count below the buffer's is allowed and draws its first indices: 150 of a buffer of 300 is
    // accepted, 301 is refused.
    if (d.indexCount > indices.Count())
        fail("draws " + std::to_string(d.indexCount) + " indices of a buffer of " + std::to_string(indices.Count()));
}

// A preparation is dropped along with a draw that would show nothing. With no preparation groups
// the prepare handle is never resolved, so such a draw can leave it unset.
bool Prepares(const MeshDraw& d) { return d.prepareGroups > 0 && d.indexCount > 0 && d.instanceCount > 0; }

} // namespace

void DrawMeshes(TargetResource& target, const std::optional<Color>& clear, std::span<const MeshDraw> draws,
                const char* caller) {
    for (size_t i = 0; i < draws.size(); ++i)
        CheckDraw(draws[i], i, caller);
    Device& device = Device::Get();
    const TargetResource::Frame frame = target.BeginDraw(caller);
    // The frame can force a clear even when the caller gave no colour. The pass then clears to
    // opaque black; with neither request the existing contents are kept and the colour goes
    // unused.
    const bool clearing = clear.has_value() || frame.mustClear;
    const Color c = clear.value_or(Color(0, 0, 0, 1));
    const VkRenderPass pass = RenderPasses::Get(target.Format(), clearing, frame.layout);

    // Pipelines first, so that a failure leaves nothing half recorded.
    for (const MeshDraw& d : draws) {
        // Get throws for a missing variant, and Pipeline keeps what it builds, so the same request
        // during recording finds it ready. This runs for zero-count draws as well.
        GraphicsProgramResource& program = d.program.Resource(caller);
        program.Pipeline(program.Get(d.keywordMask, caller), target.Format(), d.blend);
        if (Prepares(d)) {
            ProgramResource& prepare = d.prepare.Resource(caller);
            prepare.Pipeline(prepare.VariantFor(d.prepareKernel, d.prepareKeywordMask, caller), d.prepareKernel);
            // Only the X limit needs a test because the dispatch below passes 1 for Y and Z.
            if (d.prepareGroups > device.Limits().maxComputeWorkGroupCount[0])
                throw std::out_of_range(std::string(caller) + ": a preparation of " + std::to_string(d.prepareGroups) +
                                        " thread groups exceeds the device's " +
                                        std::to_string(device.Limits().maxComputeWorkGroupCount[0]));
        }
    }

    device.SubmitAndWait([&](VkCommandBuffer cb) {
        // Compute and copies submitted before (sorting, uploads) reach the vertex and fragment stages.
        auto barrier = Make<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
        barrier.srcAccessMask = VK_ACCESS_SHADER_WRITE_BIT | VK_ACCESS_TRANSFER_WRITE_BIT | VK_ACCESS_HOST_WRITE_BIT;
        barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_VERTEX_ATTRIBUTE_READ_BIT |
                                VK_ACCESS_INDEX_READ_BIT | VK_ACCESS_UNIFORM_READ_BIT;
        vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT |
                                     VK_PIPELINE_STAGE_HOST_BIT,
                             VK_PIPELINE_STAGE_VERTEX_INPUT_BIT | VK_PIPELINE_STAGE_VERTEX_SHADER_BIT |
                                 VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                             0, 1, &barrier, 0, nullptr, 0, nullptr);

        // Every preparation first, outside the render pass; the draws read what they wrote.
        bool prepared = false;
        // No barrier stands between these dispatches, so one preparation must not depend on what
        // another in the same call writes.
        for (const MeshDraw& d : draws) {
            if (!Prepares(d))
                continue;
            ProgramResource& prepare = d.prepare.Resource(caller);
            const ProgramResource::Variant& variant = prepare.VariantFor(d.prepareKernel, d.prepareKeywordMask, caller);
            // Every dispatch and draw takes its own slice: the commands run only after recording
            // ends, so a shared block would show them all the last values written.
            ParameterArena::Slice slice = device.Parameters().Allocate(variant.layout.size);
            prepare.WriteParameters(variant, d.prepareKernel, *d.values, slice.data, caller);
            vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_COMPUTE, prepare.Pipeline(variant, d.prepareKernel));
            vkCmdBindDescriptorSets(cb, VK_PIPELINE_BIND_POINT_COMPUTE, device.ComputePipelineLayout(), 0, 1, &slice.set,
                                    1, &slice.offset);
            vkCmdDispatch(cb, d.prepareGroups, 1, 1);
            prepared = true;
        }
        // One barrier covers all the dispatches. It is recorded before the render pass begins, and
        // is left out when nothing was dispatched.
        if (prepared) {
            auto written = Make<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
            written.srcAccessMask = VK_ACCESS_SHADER_WRITE_BIT;
            written.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
            vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT,
                                 VK_PIPELINE_STAGE_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 1,
                                 &written, 0, nullptr, 0, nullptr);
        }

        VkClearValue clearValue{};
        clearValue.color = {{c.r, c.g, c.b, c.a}};
        auto begin = Make<VkRenderPassBeginInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO);
        begin.renderPass = pass;
        begin.framebuffer = frame.framebuffer;
        begin.renderArea = {{0, 0}, {target.Width(), target.Height()}};
        // The value is passed in both cases; Vulkan ignores it when the pass loads its attachment
        // instead of clearing it.
        begin.clearValueCount = 1;
        begin.pClearValues = &clearValue;
        vkCmdBeginRenderPass(cb, &begin, VK_SUBPASS_CONTENTS_INLINE);

        // A viewport of negative height puts clip-space +y at the top of the image.
        const VkViewport viewport{0, float(target.Height()), float(target.Width()), -float(target.Height()), 0, 1};
        const VkRect2D scissor{{0, 0}, {target.Width(), target.Height()}};
        // The pipelines declare viewport and scissor as dynamic state, so both must be set in this
        // command buffer before the first draw.
        vkCmdSetViewport(cb, 0, 1, &viewport);
        vkCmdSetScissor(cb, 0, 1, &scissor);

        for (const MeshDraw& d : draws) {
            if (d.indexCount == 0 || d.instanceCount == 0)
                continue;
            GraphicsProgramResource& program = d.program.Resource(caller);
            const GraphicsProgramResource::Variant& variant = program.Get(d.keywordMask, caller);
            ParameterArena::Slice slice = device.Parameters().Allocate(variant.layout.size);
            program.WriteParameters(variant, *d.values, slice.data, caller);
            vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, program.Pipeline(variant, target.Format(), d.blend));
            // The compute layout serves graphics too, since the graphics pipelines are created
            // with it. The slice's offset is passed as the dynamic offset that selects this draw's
            // block.
            vkCmdBindDescriptorSets(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, device.ComputePipelineLayout(), 0, 1, &slice.set,
                                    1, &slice.offset);
            const VkBuffer vertexBuffer = d.vertices.Resource(caller).Handle();
            const VkDeviceSize offset = 0;
            vkCmdBindVertexBuffers(cb, 0, 1, &vertexBuffer, &offset);
            vkCmdBindIndexBuffer(cb, d.indices.Resource(caller).Handle(), 0, VK_INDEX_TYPE_UINT32);
            vkCmdDrawIndexed(cb, d.indexCount, d.instanceCount, 0, 0, 0);
        }
        vkCmdEndRenderPass(cb);
    });
    // Comes after SubmitAndWait has returned, when the recorded draws are no longer pending.
    target.EndDraw();
}

} // namespace Engine::Vulkan

/*
 * Creates a GPU buffer with an optional hidden counter behind its elements, and moves bytes
 * between it and the CPU. Reads and writes copy directly when the memory is mapped and staging is
 * not forced; otherwise they go in pieces through the device's staging buffer, blocking on each
 * submission.
 */
#include "Engine/Gpu/Vulkan/VulkanBuffer.h"

#include <algorithm>
#include <cstring>

namespace Engine::Vulkan {

BufferResource::BufferResource(GraphicsBuffer::Target target, uint32_t count, uint32_t stride, std::string name)
    : m_device(Device::Shared()), m_target(target), m_count(count), m_stride(stride), m_name(std::move(name)),
      m_hasCounter(HasTarget(target, GraphicsBuffer::Target::Append) || HasTarget(target, GraphicsBuffer::Target::Counter)) {
    uint64_t bytes = ElementBytes();
    if (m_hasCounter) {
        // Rounds the counter up to a 16-byte boundary past the elements: 100 bytes put it at (100
        // + 15) / 16 * 16 = 112, and the allocation becomes 128.
        m_counterOffset = (bytes + 15) / 16 * 16;
        bytes = m_counterOffset + 16;
    }
    VkBufferUsageFlags usage = VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT |
                               VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT |
                               VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT;  // meshes
    if (HasTarget(target, GraphicsBuffer::Target::IndirectArguments))
        usage |= VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT;
    m_alloc = m_device->CreateBuffer(bytes, usage, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                                     "GraphicsBuffer::GraphicsBuffer()", m_name);
    auto info = Make<VkBufferDeviceAddressInfo>(VK_STRUCTURE_TYPE_BUFFER_DEVICE_ADDRESS_INFO);
    info.buffer = m_alloc.buffer;
    m_address = vkGetBufferDeviceAddress(m_device->Handle(), &info);
    // Fresh Vulkan memory has undefined contents, so the counter needs an explicit zero. The
    // elements are not cleared.
    if (m_hasCounter) {
        uint32_t zero = 0;
        Write(m_counterOffset, &zero, sizeof zero);
    }
}

void BufferResource::Dispose() {
    if (m_alloc.buffer)
        m_device->DestroyBuffer(m_alloc);
    m_address = 0;
}

// Offsets and sizes are in bytes and are not checked against the buffer here.
void BufferResource::Write(uint64_t offset, const void* data, uint64_t bytes) {
    if (bytes == 0)
        return;
    if (m_alloc.mapped && !m_device->ForceStaging()) {
        std::memcpy(m_alloc.mapped + offset, data, bytes);
        return;
    }
    const Device::Staging& staging = m_device->StagingBuffer();
    const auto* src = static_cast<const uint8_t*>(data);
    for (uint64_t done = 0; done < bytes;) {
        const uint64_t n = std::min(staging.size, bytes - done);
        std::memcpy(staging.mapped, src + done, n);
        // Waiting matters because the next pass overwrites the same staging memory. With a 64-byte
        // staging buffer, 150 bytes would go as 64, 64 and 22.
        m_device->SubmitAndWait([&](VkCommandBuffer cb) {
            VkBufferCopy copy{0, offset + done, n};
            vkCmdCopyBuffer(cb, staging.buffer, m_alloc.buffer, 1, &copy);
        });
        done += n;
    }
}

void BufferResource::Read(uint64_t offset, void* data, uint64_t bytes) {
    if (bytes == 0)
        return;
    if (m_alloc.mapped && !m_device->ForceStaging()) {
        std::memcpy(data, m_alloc.mapped + offset, bytes);
        return;
    }
    const Device::Staging& staging = m_device->StagingBuffer();
    auto* dst = static_cast<uint8_t*>(data);
    for (uint64_t done = 0; done < bytes;) {
        const uint64_t n = std::min(staging.size, bytes - done);
        m_device->SubmitAndWait([&](VkCommandBuffer cb) {
            VkBufferCopy copy{offset + done, 0, n};
            vkCmdCopyBuffer(cb, m_alloc.buffer, staging.buffer, 1, &copy);
            // Waiting for the submission does not by itself make the copy visible to the CPU; this
            // barrier does, so the memcpy after it reads the new bytes.
            auto toHost = Make<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
            toHost.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
            toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
            vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &toHost, 0,
                                 nullptr, 0, nullptr);
        });
        std::memcpy(dst + done, staging.mapped, n);
        done += n;
    }
}

} // namespace Engine::Vulkan

#pragma once

// Private to Engine/Gpu: the Vulkan side of a GraphicsBuffer.

#include "Engine/Gpu/GraphicsBuffer.h"
#include "Engine/Gpu/Vulkan/VulkanDevice.h"

#include <memory>
#include <string>

namespace Engine::Vulkan {

// One VkBuffer with its own memory: the elements first, then (append and counter buffers) the
// hidden 32-bit counter at a 16-byte aligned offset.
class BufferResource {
public:
    BufferResource(GraphicsBuffer::Target target, uint32_t count, uint32_t stride, std::string name);
    BufferResource(const BufferResource&) = delete;
    BufferResource& operator=(const BufferResource&) = delete;
    ~BufferResource() { Dispose(); }

    void Dispose();
    bool Disposed() const { return m_alloc.buffer == VK_NULL_HANDLE; }

    GraphicsBuffer::Target Target() const { return m_target; }
    uint32_t Count() const { return m_count; }
    uint32_t Stride() const { return m_stride; }
    uint64_t ElementBytes() const { return uint64_t(m_count) * m_stride; }
    const std::string& Name() const { return m_name; }
    bool HasCounter() const { return m_hasCounter; }
    uint64_t CounterOffset() const { return m_counterOffset; }

    VkBuffer Handle() const { return m_alloc.buffer; }
    VkDeviceAddress Address() const { return m_address; }

    // Synchronous copies between host memory and bytes [offset, offset + bytes) of the buffer.
    void Write(uint64_t offset, const void* data, uint64_t bytes);
    void Read(uint64_t offset, void* data, uint64_t bytes);

private:
    std::shared_ptr<Device> m_device;  // keeps the device alive while the buffer is
    Device::Allocation m_alloc;
    VkDeviceAddress m_address = 0;
    GraphicsBuffer::Target m_target;
    uint32_t m_count;
    uint32_t m_stride;
    std::string m_name;
    bool m_hasCounter;
    uint64_t m_counterOffset = 0;
};

} // namespace Engine::Vulkan

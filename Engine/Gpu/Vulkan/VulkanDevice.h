#pragma once

// Private to Engine/Gpu: the Vulkan instance, device and queue of the process.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine::Vulkan {

// A Vulkan info structure, zeroed, with its type set.
template <class T>
T Make(VkStructureType type) {
    T value{};
    value.sType = type;
    return value;
}

// Throws std::runtime_error("<what>: <result name>") unless r is VK_SUCCESS.
void Check(VkResult r, const char* what);
const char* ResultName(VkResult r);

// Host-visible memory the device writes parameter blocks from: fixed-size chunks, each with a
// descriptor set, handed out front to back and reset after every submission.
class ParameterArena {
public:
    static constexpr uint32_t k_chunkBytes = 256 * 1024;
    static constexpr uint32_t k_maxBlockBytes = 4096;  // the range every descriptor covers

    struct Slice {
        VkDescriptorSet set;
        uint32_t offset;
        uint8_t* data;
    };

    ParameterArena() = default;
    ParameterArena(const ParameterArena&) = delete;
    ParameterArena& operator=(const ParameterArena&) = delete;
    ~ParameterArena() { Destroy(); }

    void Init(class Device& device);
    void Destroy();
    Slice Allocate(uint32_t bytes);
    void Reset() { m_current = 0; m_offset = 0; }

private:
    struct Chunk {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        uint8_t* mapped = nullptr;
        VkDescriptorSet set = VK_NULL_HANDLE;
    };
    void AddChunk();

    class Device* m_device = nullptr;
    VkDescriptorPool m_pool = VK_NULL_HANDLE;
    uint32_t m_poolCapacity = 0;
    std::vector<Chunk> m_chunks;
    size_t m_current = 0;
    uint32_t m_offset = 0;
    uint32_t m_alignment = 256;
};

// Who makes the instance and the device in place of vkCreateInstance and vkCreateDevice, and
// which physical device they use: an OpenXR runtime, which adds what it needs to both
// (VulkanExternal.h). Each call gets the create info the device would have used itself.
struct DeviceCreator {
    std::function<VkInstance(const VkInstanceCreateInfo&)> createInstance;
    std::function<VkPhysicalDevice(VkInstance)> physicalDevice;
    std::function<VkDevice(VkPhysicalDevice, const VkDeviceCreateInfo&)> createDevice;
};

class Device {
public:
    // The process's device, created at first use. Throws when there is no usable Vulkan device.
    static Device& Get();
    static std::shared_ptr<Device> Shared();
    // The device is to be made through `creator` at its first use. Throws std::logic_error
    // when the device exists already.
    static void SetCreator(DeviceCreator creator);

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    ~Device();

    VkDevice Handle() const { return m_device; }
    VkInstance Instance() const { return m_instance; }
    VkQueue Queue() const { return m_queue; }
    uint32_t QueueFamily() const { return m_queueFamily; }
    // Whether the device has swapchains, for windows.
    bool CanPresent() const { return m_canPresent; }
    VkPhysicalDevice Physical() const { return m_physical; }
    const VkPhysicalDeviceProperties& Properties() const { return m_properties; }
    const VkPhysicalDeviceLimits& Limits() const { return m_properties.limits; }
    const std::string& Name() const { return m_name; }

    // Largest buffer the device can make at all (one allocation, one VkBuffer, one heap).
    uint64_t MaxBufferBytes() const { return m_maxBufferBytes; }
    // Uploads and readbacks go through a staging buffer even when memory is host-visible
    // (ORVEX_GPU_STAGING=1), so the discrete-GPU road is exercised on any device.
    bool ForceStaging() const { return m_forceStaging; }

    // A memory type with all `required` flags, preferring one that also has `preferred`;
    // UINT32_MAX when none.
    uint32_t FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags required,
                            VkMemoryPropertyFlags preferred) const;
    const VkPhysicalDeviceMemoryProperties& MemoryProperties() const { return m_memory; }

    VkDescriptorSetLayout ParameterSetLayout() const { return m_parameterSetLayout; }
    VkPipelineLayout ComputePipelineLayout() const { return m_computeLayout; }
    ParameterArena& Parameters() { return m_arena; }

    // The compute pipeline of one SPIR-V module, built once per process and cached by the
    // module's address (embedded modules live for the whole process).
    VkPipeline ComputePipeline(const uint32_t* code, size_t wordCount, const std::string& where);

    // Records with `record` into a one-time command buffer, submits it and waits for it.
    void SubmitAndWait(const std::function<void(VkCommandBuffer)>& record);

    // Host-visible buffer for copies to and from memory the host cannot map.
    struct Staging {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        uint8_t* mapped = nullptr;
        uint64_t size = 0;
    };
    const Staging& StagingBuffer();

    // Creates a buffer with dedicated memory; `name` and the sizes go into the error messages.
    struct Allocation {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        bool hostVisible = false;
        uint8_t* mapped = nullptr;
    };
    Allocation CreateBuffer(uint64_t bytes, VkBufferUsageFlags usage, VkMemoryPropertyFlags required,
                            VkMemoryPropertyFlags preferred, const char* caller, const std::string& name);
    void DestroyBuffer(Allocation& allocation);

private:
    explicit Device(DeviceCreator creator);
    void Destroy();
    void CreateInstance();
    void PickPhysicalDevice();
    void CreateLogicalDevice();
    void CreateLayouts();

    DeviceCreator m_creator;
    VkInstance m_instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT m_messenger = VK_NULL_HANDLE;
    VkPhysicalDevice m_physical = VK_NULL_HANDLE;
    VkDevice m_device = VK_NULL_HANDLE;
    VkQueue m_queue = VK_NULL_HANDLE;
    uint32_t m_queueFamily = 0;
    uint32_t m_apiVersion = 0;
    VkPhysicalDeviceProperties m_properties{};
    VkPhysicalDeviceMemoryProperties m_memory{};
    std::string m_name;
    uint64_t m_maxBufferBytes = 0;
    bool m_forceStaging = false;
    bool m_canPresent = false;
    VkCommandPool m_commandPool = VK_NULL_HANDLE;
    VkCommandBuffer m_commandBuffer = VK_NULL_HANDLE;
    VkFence m_fence = VK_NULL_HANDLE;
    VkDescriptorSetLayout m_parameterSetLayout = VK_NULL_HANDLE;
    VkPipelineLayout m_computeLayout = VK_NULL_HANDLE;
    Staging m_staging;
    ParameterArena m_arena;
    std::unordered_map<const uint32_t*, VkPipeline> m_pipelines;
    bool m_submitting = false;
};

} // namespace Engine::Vulkan

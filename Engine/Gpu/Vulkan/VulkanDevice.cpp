/*
 * Starts the Vulkan device that the process shares and gives the GPU layer its buffers, compute
 * pipelines and a way to run commands. The first Shared() or Get() builds it in a fixed order:
 * instance, physical device, logical device, layouts, parameter arena, each step using what
 * earlier ones made. Work then goes through SubmitAndWait(), which records into one command
 * buffer, submits to one queue and blocks on one fence. Parameter blocks taken from ParameterArena
 * while recording last until that call ends. No lock guards this state, so two threads must not
 * use it at once.
 */
#include "Engine/Gpu/Vulkan/VulkanDevice.h"

#include "Engine/Log/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace Engine::Vulkan {

const char* ResultName(VkResult r) {
    switch (r) {
    case VK_SUCCESS: return "VK_SUCCESS";
    case VK_NOT_READY: return "VK_NOT_READY";
    case VK_TIMEOUT: return "VK_TIMEOUT";
    case VK_INCOMPLETE: return "VK_INCOMPLETE";
    case VK_ERROR_OUT_OF_HOST_MEMORY: return "VK_ERROR_OUT_OF_HOST_MEMORY";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "VK_ERROR_OUT_OF_DEVICE_MEMORY";
    case VK_ERROR_INITIALIZATION_FAILED: return "VK_ERROR_INITIALIZATION_FAILED";
    case VK_ERROR_DEVICE_LOST: return "VK_ERROR_DEVICE_LOST";
    case VK_ERROR_MEMORY_MAP_FAILED: return "VK_ERROR_MEMORY_MAP_FAILED";
    case VK_ERROR_LAYER_NOT_PRESENT: return "VK_ERROR_LAYER_NOT_PRESENT";
    case VK_ERROR_EXTENSION_NOT_PRESENT: return "VK_ERROR_EXTENSION_NOT_PRESENT";
    case VK_ERROR_FEATURE_NOT_PRESENT: return "VK_ERROR_FEATURE_NOT_PRESENT";
    case VK_ERROR_INCOMPATIBLE_DRIVER: return "VK_ERROR_INCOMPATIBLE_DRIVER";
    case VK_ERROR_TOO_MANY_OBJECTS: return "VK_ERROR_TOO_MANY_OBJECTS";
    case VK_ERROR_FORMAT_NOT_SUPPORTED: return "VK_ERROR_FORMAT_NOT_SUPPORTED";
    case VK_ERROR_OUT_OF_POOL_MEMORY: return "VK_ERROR_OUT_OF_POOL_MEMORY";
    case VK_ERROR_INVALID_SHADER_NV: return "VK_ERROR_INVALID_SHADER_NV";
    default: return "VkResult error";
    }
}

// Throws for every result but VK_SUCCESS, so status codes that are not errors, such as
// VK_INCOMPLETE, count as failures too. The number in the message tells apart the results that
// ResultName() lumps together as "VkResult error".
void Check(VkResult r, const char* what) {
    if (r != VK_SUCCESS)
        throw std::runtime_error(std::string(what) + ": " + ResultName(r) + " (" + std::to_string(r) + ")");
}

namespace {

// 16 * 1,048,576 = 16,777,216 bytes. A transfer larger than this does not fit in the staging
// buffer in one piece.
constexpr uint64_t k_stagingBytes = 16ull << 20;

// Unset, empty and exactly "0" mean off. Any other text means on, so "false" also switches the
// flag on.
bool EnvFlag(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

VKAPI_ATTR VkBool32 VKAPI_CALL OnValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                   VkDebugUtilsMessageTypeFlagsEXT,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    // A missing message becomes empty text, because a std::string must not be built from a null
    // pointer.
    std::string text = std::string("[Vulkan] ") + (data && data->pMessage ? data->pMessage : "");
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT)
        Log::Error(text);
    else
        Log::Warning(text);
    // VK_FALSE lets the Vulkan call that raised the message carry on; VK_TRUE would ask the layer
    // to abort it.
    return VK_FALSE;
}

// Uses Vulkan's two-call enumeration: the first call gives the count, the second fills an array of
// that size. The two extension lookups below work the same way. Names must match in full, and an
// empty list gives false.
bool HasLayer(const char* name) {
    uint32_t count = 0;
    vkEnumerateInstanceLayerProperties(&count, nullptr);
    std::vector<VkLayerProperties> layers(count);
    vkEnumerateInstanceLayerProperties(&count, layers.data());
    return std::any_of(layers.begin(), layers.end(),
                       [&](const VkLayerProperties& l) { return std::strcmp(l.layerName, name) == 0; });
}

bool HasInstanceExtension(const char* name) {
    uint32_t count = 0;
    vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> exts(count);
    vkEnumerateInstanceExtensionProperties(nullptr, &count, exts.data());
    return std::any_of(exts.begin(), exts.end(),
                       [&](const VkExtensionProperties& e) { return std::strcmp(e.extensionName, name) == 0; });
}

bool HasDeviceExtension(VkPhysicalDevice device, const char* name) {
    uint32_t count = 0;
    vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> exts(count);
    vkEnumerateDeviceExtensionProperties(device, nullptr, &count, exts.data());
    return std::any_of(exts.begin(), exts.end(),
                       [&](const VkExtensionProperties& e) { return std::strcmp(e.extensionName, name) == 0; });
}

// Ranks device kinds for PickPhysicalDevice(). That method starts from a best score of 0 and
// accepts only a higher one, so a kind that scores 0 here is not picked.
int TypeScore(VkPhysicalDeviceType type) {
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return 1;
    default: return 0;
    }
}

} // namespace

namespace {
// The slot is a function-local static, so it is ready at first use even if another file's static
// initialiser asks for the device. Each BufferResource holds its own reference as well, so the
// device is destroyed only after this slot and the last buffer have let go.
std::shared_ptr<Device>& TheDevice() {
    static std::shared_ptr<Device> s_device;
    return s_device;
}
DeviceCreator& TheCreator() {
    static DeviceCreator s_creator;
    return s_creator;
}
} // namespace

std::shared_ptr<Device> Device::Shared() {
    std::shared_ptr<Device>& device = TheDevice();
    // The slot is filled only after the constructor succeeds. If it throws, the slot stays empty
    // and the next call tries again, with the same creator, because the constructor receives a
    // copy of it.
    if (!device)
        device = std::shared_ptr<Device>(new Device(TheCreator()));
    return device;
}

// Must run before the first Shared() or Get(). The creator is read once, while the device is being
// made, so a later change could have no effect and is refused.
void Device::SetCreator(DeviceCreator creator) {
    if (TheDevice())
        throw std::logic_error("Vulkan::Device::SetCreator(): the Vulkan device exists already");
    TheCreator() = std::move(creator);
}

Device& Device::Get() { return *Shared(); }

Device::Device(DeviceCreator creator) : m_creator(std::move(creator)) {
    m_forceStaging = EnvFlag("ORVEX_GPU_STAGING");
    try {
        CreateInstance();
        PickPhysicalDevice();
        CreateLogicalDevice();
        CreateLayouts();
        m_arena.Init(*this);
    } catch (...) {
        // No destructor runs for an object whose constructor threw, so whatever the finished steps
        // made has to be released here before the error goes on.
        Destroy();
        throw;
    }
    m_creator = {};  // used only to make the device
    Log::Info("[Gpu] Vulkan device: " + m_name);
}

Device::~Device() { Destroy(); }

// Releases things in the reverse of their dependence: objects made from the logical device, the
// device itself, the messenger, the instance. Handles are tested first and nulled afterwards, so
// this works on a half-built device and does nothing the second time.
void Device::Destroy() {
    if (m_device) {
        // Vulkan forbids destroying objects that the GPU still uses, so all submitted work has to
        // finish first.
        vkDeviceWaitIdle(m_device);
        // The arena frees its chunks through this device's DestroyBuffer(), so it has to go while
        // the VkDevice still exists.
        m_arena.Destroy();
        for (auto& [code, pipeline] : m_pipelines)
            vkDestroyPipeline(m_device, pipeline, nullptr);
        m_pipelines.clear();
        if (m_staging.buffer) {
            // The staging buffer is kept in a struct of its own, so its handles are put back into
            // an Allocation for DestroyBuffer() to unmap and free.
            Allocation a{m_staging.buffer, m_staging.memory, true, m_staging.mapped};
            DestroyBuffer(a);
            m_staging = {};
        }
        if (m_computeLayout) vkDestroyPipelineLayout(m_device, m_computeLayout, nullptr);
        if (m_parameterSetLayout) vkDestroyDescriptorSetLayout(m_device, m_parameterSetLayout, nullptr);
        if (m_fence) vkDestroyFence(m_device, m_fence, nullptr);
        // Destroying the pool also frees the command buffer allocated from it, which is why
        // m_commandBuffer has no call of its own.
        if (m_commandPool) vkDestroyCommandPool(m_device, m_commandPool, nullptr);
        vkDestroyDevice(m_device, nullptr);
        m_computeLayout = VK_NULL_HANDLE;
        m_parameterSetLayout = VK_NULL_HANDLE;
        m_fence = VK_NULL_HANDLE;
        m_commandPool = VK_NULL_HANDLE;
        m_device = VK_NULL_HANDLE;
    }
    if (m_messenger) {
        // This is an extension function, so its address has to be asked of the instance. The
        // messenger belongs to the instance and must be gone before vkDestroyInstance.
        auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(m_instance, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroy) destroy(m_instance, m_messenger, nullptr);
        m_messenger = VK_NULL_HANDLE;
    }
    if (m_instance) {
        vkDestroyInstance(m_instance, nullptr);
        m_instance = VK_NULL_HANDLE;
    }
}

void Device::CreateInstance() {
    uint32_t loaderVersion = VK_API_VERSION_1_0;
    vkEnumerateInstanceVersion(&loaderVersion);
    if (loaderVersion < VK_API_VERSION_1_1)
        throw std::runtime_error("Vulkan::Device::Device(): the Vulkan loader is older than 1.1");
    // Caps the version at 1.2: a 1.3 loader gives 1.2, a 1.1 loader gives 1.1. At 1.1 buffer
    // device addresses come from an extension instead of the core, which the two device steps
    // check through m_apiVersion.
    m_apiVersion = loaderVersion >= VK_API_VERSION_1_2 ? VK_API_VERSION_1_2 : VK_API_VERSION_1_1;

    std::vector<const char*> layers;
    std::vector<const char*> extensions;
#ifndef NDEBUG
    const bool wantValidation = true;
#else
    const bool wantValidation = EnvFlag("ORVEX_GPU_VALIDATION");
#endif
    // Validation is optional even when wanted: if the layer is not installed, the device starts
    // without it, and the message callback is left out too.
    if (wantValidation && HasLayer("VK_LAYER_KHRONOS_validation")) {
        layers.push_back("VK_LAYER_KHRONOS_validation");
        Log::Info("[Gpu] Vulkan validation layer on");
    }
    const bool debugUtils = !layers.empty() && HasInstanceExtension(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    if (debugUtils)
        extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    // Window surfaces, where the loader offers them; enabling them needs no display.
    for (const char* surface : {"VK_KHR_surface", "VK_KHR_xlib_surface", "VK_KHR_xcb_surface"})
        if (HasInstanceExtension(surface))
            extensions.push_back(surface);

    auto app = Make<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
    app.pApplicationName = "Orvex";
    app.pEngineName = "Orvex Engine";
    app.apiVersion = m_apiVersion;

    auto info = Make<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
    info.pApplicationInfo = &app;
    info.enabledLayerCount = static_cast<uint32_t>(layers.size());
    info.ppEnabledLayerNames = layers.data();
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    // The creator gets the finished create info and returns the instance. The info points at local
    // variables of this function, so those pointers are good only during the call.
    if (m_creator.createInstance)
        m_instance = m_creator.createInstance(info);
    else
        Check(vkCreateInstance(&info, nullptr, &m_instance), "Vulkan::Device::Device(): vkCreateInstance");

    if (debugUtils) {
        // Made after the instance, so it does not hear messages raised by vkCreateInstance itself.
        // Only warnings and errors are asked for, which is why the callback tells just those two
        // apart.
        auto m = Make<VkDebugUtilsMessengerCreateInfoEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT);
        m.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
        m.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                        VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
        m.pfnUserCallback = OnValidationMessage;
        auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(m_instance, "vkCreateDebugUtilsMessengerEXT"));
        if (create)
            Check(create(m_instance, &m, nullptr, &m_messenger), "Vulkan::Device::Device(): vkCreateDebugUtilsMessengerEXT");
    }
}

// Drops every device that lacks a requirement, then keeps the one with the highest TypeScore(). On
// a tie the earlier one stays: scores 1, 4, 4 move the best from 0 to 1 to 4, and the third device
// does not replace the second.
void Device::PickPhysicalDevice() {
    uint32_t count = 0;
    vkEnumeratePhysicalDevices(m_instance, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(m_instance, &count, devices.data());
    // A runtime names the one device it composites from.
    if (m_creator.physicalDevice)
        devices = {m_creator.physicalDevice(m_instance)};

    int bestScore = 0;
    for (VkPhysicalDevice d : devices) {
        VkPhysicalDeviceProperties props;
        vkGetPhysicalDeviceProperties(d, &props);
        // The features2 and properties2 queries used below are core from Vulkan 1.1 on, so an
        // older device is dropped before they are called.
        if (props.apiVersion < VK_API_VERSION_1_1)
            continue;
        // Both sides have to reach 1.2, because the lower version is the one in force. A 1.3
        // device under a 1.1 loader is therefore not core12 and must offer the extension.
        const bool core12 = props.apiVersion >= VK_API_VERSION_1_2 && m_apiVersion >= VK_API_VERSION_1_2;
        if (!core12 && !HasDeviceExtension(d, VK_KHR_BUFFER_DEVICE_ADDRESS_EXTENSION_NAME))
            continue;
        auto bda = Make<VkPhysicalDeviceBufferDeviceAddressFeatures>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_BUFFER_DEVICE_ADDRESS_FEATURES);
        auto features = Make<VkPhysicalDeviceFeatures2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2);
        // The driver fills bda through this chain. Neither the version nor the extension name
        // settles the matter, so the feature bit itself is tested.
        features.pNext = &bda;
        vkGetPhysicalDeviceFeatures2(d, &features);
        if (!bda.bufferDeviceAddress)
            continue;

        uint32_t familyCount = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(d, &familyCount, nullptr);
        std::vector<VkQueueFamilyProperties> families(familyCount);
        vkGetPhysicalDeviceQueueFamilyProperties(d, &familyCount, families.data());
        // UINT32_MAX means no family found yet. The first compute family is taken, and a later one
        // replaces it only if it also has graphics. Families {compute, graphics + compute} give 1,
        // and {graphics + compute, compute} give 0.
        uint32_t family = UINT32_MAX;
        for (uint32_t i = 0; i < familyCount; ++i) {
            // One queue for everything: graphics and compute together where the device has it.
            if ((families[i].queueFlags & VK_QUEUE_COMPUTE_BIT) &&
                (family == UINT32_MAX || (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT)))
                family = i;
        }
        if (family == UINT32_MAX)
            continue;

        int score = TypeScore(props.deviceType);
        if (score > bestScore) {
            bestScore = score;
            m_physical = d;
            m_queueFamily = family;
            m_properties = props;
        }
    }
    if (!m_physical)
        throw std::runtime_error(
            "Vulkan::Device::Device(): no Vulkan 1.1 device with a compute queue and buffer device addresses (" +
            std::to_string(count) + " devices found)");

    m_name = m_properties.deviceName;
    vkGetPhysicalDeviceMemoryProperties(m_physical, &m_memory);

    auto m3 = Make<VkPhysicalDeviceMaintenance3Properties>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_3_PROPERTIES);
    auto props2 = Make<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2);
    props2.pNext = &m3;
    vkGetPhysicalDeviceProperties2(m_physical, &props2);
    // A buffer gets one memory allocation of its own, so its size is bounded by the driver's limit
    // for one allocation and by the largest device-local heap. With a limit of 4 GiB and heaps of
    // 8 GiB and 256 MiB, the result is min(4, 8) = 4 GiB.
    uint64_t heap = 0;
    for (uint32_t i = 0; i < m_memory.memoryHeapCount; ++i)
        if (m_memory.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT)
            heap = std::max<uint64_t>(heap, m_memory.memoryHeaps[i].size);
    m_maxBufferBytes = std::min<uint64_t>(m3.maxMemoryAllocationSize, heap);
}

void Device::CreateLogicalDevice() {
    const float priority = 1.0f;
    auto queue = Make<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
    queue.queueFamilyIndex = m_queueFamily;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;

    std::vector<const char*> extensions;
    // The exact opposite of core12 in PickPhysicalDevice(), which has already made sure that the
    // extension exists in this case. The two conditions must be changed together.
    if (m_properties.apiVersion < VK_API_VERSION_1_2 || m_apiVersion < VK_API_VERSION_1_2)
        extensions.push_back(VK_KHR_BUFFER_DEVICE_ADDRESS_EXTENSION_NAME);
    // Presenting is optional: a device without the swapchain extension is still created, and
    // m_canPresent records the difference.
    m_canPresent = HasDeviceExtension(m_physical, VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    if (m_canPresent)
        extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);

    auto bda = Make<VkPhysicalDeviceBufferDeviceAddressFeatures>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_BUFFER_DEVICE_ADDRESS_FEATURES);
    bda.bufferDeviceAddress = VK_TRUE;
    VkPhysicalDeviceFeatures supported;
    vkGetPhysicalDeviceFeatures(m_physical, &supported);
    auto features = Make<VkPhysicalDeviceFeatures2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2);
    features.pNext = &bda;
    // Copied from what the device reports, because asking for a feature it lacks makes
    // vkCreateDevice fail. Features passed through the pNext chain also require pEnabledFeatures
    // to stay null.
    features.features.shaderInt64 = supported.shaderInt64;

    auto info = Make<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
    info.pNext = &features;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    if (m_creator.createDevice)
        m_device = m_creator.createDevice(m_physical, info);
    else
        Check(vkCreateDevice(m_physical, &info, nullptr, &m_device), "Vulkan::Device::Device(): vkCreateDevice");
    vkGetDeviceQueue(m_device, m_queueFamily, 0, &m_queue);

    auto pool = Make<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
    // Lets SubmitAndWait() reset its command buffer individually. Without this flag only the pool
    // as a whole could be reset.
    pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pool.queueFamilyIndex = m_queueFamily;
    Check(vkCreateCommandPool(m_device, &pool, nullptr, &m_commandPool), "Vulkan::Device::Device(): vkCreateCommandPool");
    auto alloc = Make<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
    alloc.commandPool = m_commandPool;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = 1;
    Check(vkAllocateCommandBuffers(m_device, &alloc, &m_commandBuffer), "Vulkan::Device::Device(): vkAllocateCommandBuffers");
    // Created without the signalled flag, since vkQueueSubmit needs an unsignalled fence from the
    // first submission on.
    auto fence = Make<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
    Check(vkCreateFence(m_device, &fence, nullptr, &m_fence), "Vulkan::Device::Device(): vkCreateFence");
}

void Device::CreateLayouts() {
    VkDescriptorSetLayoutBinding binding{};
    binding.binding = 0;
    // The dynamic type takes its offset when the set is bound. One descriptor set can thus serve
    // many parameter blocks in a chunk, with nothing but the offset changing between dispatches or
    // draws.
    binding.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
    binding.descriptorCount = 1;
    // One layout serves compute, vertex and fragment stages, so the arena's sets fit all of them.
    binding.stageFlags = VK_SHADER_STAGE_ALL;
    auto set = Make<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
    set.bindingCount = 1;
    set.pBindings = &binding;
    Check(vkCreateDescriptorSetLayout(m_device, &set, nullptr, &m_parameterSetLayout),
          "Vulkan::Device::Device(): vkCreateDescriptorSetLayout");
    auto layout = Make<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
    layout.setLayoutCount = 1;
    layout.pSetLayouts = &m_parameterSetLayout;
    Check(vkCreatePipelineLayout(m_device, &layout, nullptr, &m_computeLayout),
          "Vulkan::Device::Device(): vkCreatePipelineLayout");
}

// Returns the first type allowed by typeBits that has all required and all preferred flags, else
// the first with the required ones, else UINT32_MAX. With typeBits 0b110, type 0 is skipped; if
// type 1 has only the required flags and type 2 has both, 1 is remembered but 2 is returned. A
// preferred value of 0 accepts the first required match.
uint32_t Device::FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags required,
                                VkMemoryPropertyFlags preferred) const {
    uint32_t fallback = UINT32_MAX;
    for (uint32_t i = 0; i < m_memory.memoryTypeCount; ++i) {
        if (!(typeBits & (1u << i)))
            continue;
        VkMemoryPropertyFlags flags = m_memory.memoryTypes[i].propertyFlags;
        if ((flags & required) != required)
            continue;
        if ((flags & preferred) == preferred)
            return i;
        if (fallback == UINT32_MAX)
            fallback = i;
    }
    return fallback;
}

void Device::SubmitAndWait(const std::function<void(VkCommandBuffer)>& record) {
    // There is a single command buffer, so a nested call would reset the one being recorded.
    // `record` must not call anything that submits by itself.
    if (m_submitting)
        throw std::logic_error("Vulkan::Device::SubmitAndWait(): called while recording another submission");
    m_submitting = true;
    // Runs on return and on every throw below, so a failed submission does not block the next one.
    // It also resets the arena, so slices handed out while recording must not be used after this
    // call.
    struct Done {
        Device& d;
        ~Done() {
            d.m_submitting = false;
            d.m_arena.Reset();
        }
    } done{*this};

    Check(vkResetCommandBuffer(m_commandBuffer, 0), "Vulkan::Device::SubmitAndWait(): vkResetCommandBuffer");
    auto begin = Make<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    Check(vkBeginCommandBuffer(m_commandBuffer, &begin), "Vulkan::Device::SubmitAndWait(): vkBeginCommandBuffer");
    try {
        record(m_commandBuffer);
    } catch (...) {
        // Puts the command buffer back into its initial state and submits nothing. The results are
        // ignored so that the error from `record` is the one the caller sees.
        vkEndCommandBuffer(m_commandBuffer);
        vkResetCommandBuffer(m_commandBuffer, 0);
        throw;
    }
    Check(vkEndCommandBuffer(m_commandBuffer), "Vulkan::Device::SubmitAndWait(): vkEndCommandBuffer");

    auto submit = Make<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &m_commandBuffer;
    Check(vkQueueSubmit(m_queue, 1, &submit, m_fence), "Vulkan::Device::SubmitAndWait(): vkQueueSubmit");
    // Waits without a time limit. After a successful wait the caller may read results or free the
    // buffers that the commands used.
    VkResult waited = vkWaitForFences(m_device, 1, &m_fence, VK_TRUE, UINT64_MAX);
    // Reset before the result is checked, because Check() may throw and the next submission needs
    // the fence unsignalled.
    vkResetFences(m_device, 1, &m_fence);
    Check(waited, "Vulkan::Device::SubmitAndWait(): vkWaitForFences");
}

// The cache key is the address of the code, not its content: two copies of the same SPIR-V make
// two pipelines, and an address reused for other code would return the old pipeline. `where`
// serves only the error messages.
VkPipeline Device::ComputePipeline(const uint32_t* code, size_t wordCount, const std::string& where) {
    if (auto it = m_pipelines.find(code); it != m_pipelines.end())
        return it->second;
    auto moduleInfo = Make<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
    // Vulkan wants the size in bytes: 100 words give 400.
    moduleInfo.codeSize = wordCount * sizeof(uint32_t);
    moduleInfo.pCode = code;
    VkShaderModule module = VK_NULL_HANDLE;
    Check(vkCreateShaderModule(m_device, &moduleInfo, nullptr, &module), (where + ": vkCreateShaderModule").c_str());
    auto info = Make<VkComputePipelineCreateInfo>(VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO);
    info.stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = module;
    info.stage.pName = "main";
    info.layout = m_computeLayout;
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkResult r = vkCreateComputePipelines(m_device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline);
    // The module is needed only while the pipeline is being made. Destroying it before the check
    // frees it on failure as well.
    vkDestroyShaderModule(m_device, module, nullptr);
    Check(r, (where + ": vkCreateComputePipelines").c_str());
    // Reached only on success, so a failed build is not cached and the next call tries again.
    m_pipelines.emplace(code, pipeline);
    return pipeline;
}

// Made at first use and kept until Destroy(). All callers share it, so its content lasts only
// until the next one writes to it. Cached memory is preferred because the CPU reads it back much
// faster, but plain coherent memory will do.
const Device::Staging& Device::StagingBuffer() {
    if (!m_staging.buffer) {
        Allocation a = CreateBuffer(k_stagingBytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                                    VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                                    VK_MEMORY_PROPERTY_HOST_CACHED_BIT, "Vulkan::Device::StagingBuffer()", "staging");
        m_staging = {a.buffer, a.memory, a.mapped, k_stagingBytes};
    }
    return m_staging;
}

// Makes a buffer with a memory allocation of its own, bound at offset 0, and maps it where the
// memory type allows. The caller owns the result and gives it back through DestroyBuffer().
Device::Allocation Device::CreateBuffer(uint64_t bytes, VkBufferUsageFlags usage, VkMemoryPropertyFlags required,
                                        VkMemoryPropertyFlags preferred, const char* caller, const std::string& name) {
    const std::string what = std::string(caller) + ": buffer '" + name + "' of " + std::to_string(bytes) + " bytes";
    // Tested before any Vulkan call, so the error can name both sizes and there is nothing to
    // undo.
    if (bytes > m_maxBufferBytes)
        throw std::runtime_error(std::string(caller) + ": buffer '" + name + "' needs " + std::to_string(bytes) +
                                 " bytes, the device allows at most " + std::to_string(m_maxBufferBytes) +
                                 " bytes in one buffer");
    Allocation a;
    auto info = Make<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
    info.size = bytes;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    Check(vkCreateBuffer(m_device, &info, nullptr, &a.buffer), (what + ": vkCreateBuffer").c_str());

    VkMemoryRequirements req;
    vkGetBufferMemoryRequirements(m_device, a.buffer, &req);
    uint32_t type = FindMemoryType(req.memoryTypeBits, required, preferred);
    if (type == UINT32_MAX) {
        vkDestroyBuffer(m_device, a.buffer, nullptr);
        throw std::runtime_error(what + ": no suitable memory type");
    }
    auto flags = Make<VkMemoryAllocateFlagsInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_FLAGS_INFO);
    flags.flags = VK_MEMORY_ALLOCATE_DEVICE_ADDRESS_BIT;
    auto alloc = Make<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    // Vulkan requires the device-address flag on memory bound to a buffer with device-address
    // usage. Other buffers, such as staging, go without it.
    alloc.pNext = (usage & VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT) ? &flags : nullptr;
    // The driver may need more than `bytes` for padding or alignment, so its own figure is
    // allocated.
    alloc.allocationSize = req.size;
    alloc.memoryTypeIndex = type;
    VkResult r = vkAllocateMemory(m_device, &alloc, nullptr, &a.memory);
    if (r != VK_SUCCESS) {
        vkDestroyBuffer(m_device, a.buffer, nullptr);
        const uint32_t heap = m_memory.memoryTypes[type].heapIndex;
        throw std::runtime_error(what + ": cannot allocate device memory (" + ResultName(r) + "; the heap holds " +
                                 std::to_string(m_memory.memoryHeaps[heap].size) + " bytes in all)");
    }
    Check(vkBindBufferMemory(m_device, a.buffer, a.memory, 0), (what + ": vkBindBufferMemory").c_str());
    const VkMemoryPropertyFlags got = m_memory.memoryTypes[type].propertyFlags;
    const VkMemoryPropertyFlags mappable = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    // Decided by the type that was found, not by what was asked for, so device-local memory that
    // the CPU can reach is mapped too. Visible memory that is not coherent stays unmapped, since
    // nothing here flushes it. The mapping lasts as long as the buffer.
    if ((got & mappable) == mappable) {
        void* p = nullptr;
        Check(vkMapMemory(m_device, a.memory, 0, VK_WHOLE_SIZE, 0, &p), (what + ": vkMapMemory").c_str());
        a.hostVisible = true;
        a.mapped = static_cast<uint8_t*>(p);
    }
    return a;
}

// The GPU must be done with the buffer. Clearing the handles at the end makes a second call on the
// same Allocation do nothing.
void Device::DestroyBuffer(Allocation& a) {
    if (a.mapped) vkUnmapMemory(m_device, a.memory);
    if (a.buffer) vkDestroyBuffer(m_device, a.buffer, nullptr);
    if (a.memory) vkFreeMemory(m_device, a.memory, nullptr);
    a = {};
}

// ---- ParameterArena

void ParameterArena::Destroy() {
    // True for an arena that was never initialised, which happens when an earlier step of the
    // device failed, and for one already destroyed.
    if (!m_device)
        return;
    for (Chunk& c : m_chunks) {
        Device::Allocation a{c.buffer, c.memory, true, c.mapped};
        m_device->DestroyBuffer(a);
    }
    m_chunks.clear();
    // The chunks' descriptor sets belong to this pool and are freed with it.
    if (m_pool)
        vkDestroyDescriptorPool(m_device->Handle(), m_pool, nullptr);
    m_pool = VK_NULL_HANDLE;
    m_device = nullptr;
    Reset();
}

void ParameterArena::Init(Device& device) {
    m_device = &device;
    // Dynamic offsets must be multiples of the device's limit, and blocks start on at least 16
    // bytes: a limit of 64 gives 64, a limit of 4 gives 16.
    m_alignment = static_cast<uint32_t>(std::max<VkDeviceSize>(16, device.Limits().minUniformBufferOffsetAlignment));
    // Each chunk takes one descriptor set from the pool, so this is also the largest number of
    // chunks.
    m_poolCapacity = 64;
    VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, m_poolCapacity};
    auto info = Make<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
    info.maxSets = m_poolCapacity;
    info.poolSizeCount = 1;
    info.pPoolSizes = &size;
    Check(vkCreateDescriptorPool(device.Handle(), &info, nullptr, &m_pool),
          "Vulkan::ParameterArena::Init(): vkCreateDescriptorPool");
}

void ParameterArena::AddChunk() {
    if (m_chunks.size() == m_poolCapacity)
        throw std::runtime_error("Vulkan::ParameterArena::Allocate(): one submission holds more than " +
                                 std::to_string(m_poolCapacity * (k_chunkBytes / 1024)) + " KiB of parameter blocks");
    Device::Allocation a = m_device->CreateBuffer(
        k_chunkBytes, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
        VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 0,
        "Vulkan::ParameterArena::Allocate()", "parameters");
    Chunk c{a.buffer, a.memory, a.mapped, VK_NULL_HANDLE};
    VkDescriptorSetLayout layout = m_device->ParameterSetLayout();
    auto alloc = Make<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
    alloc.descriptorPool = m_pool;
    alloc.descriptorSetCount = 1;
    alloc.pSetLayouts = &layout;
    VkResult r = vkAllocateDescriptorSets(m_device->Handle(), &alloc, &c.set);
    if (r != VK_SUCCESS) {
        // The chunk is not in m_chunks yet, so Destroy() would not find its buffer. It is freed
        // here before Check() throws.
        m_device->DestroyBuffer(a);
        Check(r, "Vulkan::ParameterArena::Allocate(): vkAllocateDescriptorSets");
    }
    // The descriptor covers a window of k_maxBlockBytes, not the whole chunk, and the dynamic
    // offset slides that window along. Allocate() therefore has to keep offset + k_maxBlockBytes
    // inside the chunk.
    VkDescriptorBufferInfo buffer{c.buffer, 0, k_maxBlockBytes};
    auto write = Make<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
    write.dstSet = c.set;
    write.dstBinding = 0;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
    write.pBufferInfo = &buffer;
    vkUpdateDescriptorSets(m_device->Handle(), 1, &write, 0, nullptr);
    m_chunks.push_back(c);
}

// Hands out the next zeroed slice of the current chunk: the set to bind, the dynamic offset to
// bind it with and the address to write the values to.
ParameterArena::Slice ParameterArena::Allocate(uint32_t bytes) {
    if (bytes > k_maxBlockBytes)
        throw std::runtime_error("Vulkan::ParameterArena::Allocate(): a parameter block of " + std::to_string(bytes) +
                                 " bytes is larger than " + std::to_string(k_maxBlockBytes));
    // Tests the full window rather than `bytes`, because even a small block is bound with a range
    // of k_maxBlockBytes, which must not run past the end of the buffer.
    if (m_current < m_chunks.size() && m_offset + k_maxBlockBytes > k_chunkBytes) {
        ++m_current;
        m_offset = 0;
    }
    // A new chunk is made only past the last one; chunks that exist already are filled again.
    if (m_current == m_chunks.size())
        AddChunk();
    Chunk& c = m_chunks[m_current];
    Slice s{c.set, m_offset, c.mapped + m_offset};
    // A reused chunk still holds old values, and WriteParameterBlock() relies on zeroes for
    // parameters it does not find.
    std::memset(s.data, 0, bytes);
    // Rounds up to the alignment, so the next offset is valid for binding. With an alignment of
    // 64, 100 bytes advance by (100 + 63) / 64 * 64 = 128. An empty block counts as 1 byte and
    // advances by 64, so it still gets an offset of its own.
    m_offset += (std::max<uint32_t>(bytes, 1) + m_alignment - 1) / m_alignment * m_alignment;
    return s;
}

} // namespace Engine::Vulkan

#pragma once

// The bridge between Engine/Gpu and an OpenXR runtime. Besides Engine/Gpu's own sources, only
// the XR host's sources (Engine/XR/OpenXR/*.cpp) include it, never a header: it is how the
// runtime makes the process's Vulkan instance and device (XR_KHR_vulkan_enable2) and how the
// runtime's swapchain images become render targets.

#include "Engine/Gpu/RenderTexture.h"
#include "Engine/Gpu/Vulkan/VulkanDevice.h"

#include <string>

namespace Engine::Vulkan {

class ExternalImages {
public:
    // The device is to be made through `creator` at its first use; throws std::logic_error
    // when it exists already.
    static void UseCreator(DeviceCreator creator) { Device::SetCreator(std::move(creator)); }

    // The handles a graphics binding names; makes the device if it does not exist yet.
    struct Handles {
        VkInstance instance;
        VkPhysicalDevice physicalDevice;
        VkDevice device;
        uint32_t queueFamily;
        uint32_t queueIndex;
    };
    static Handles DeviceHandles();

    // A render target over an image the caller owns, which is in the colour-attachment layout
    // whenever something is drawn into it or read from it. Draws write it through a view of
    // `viewFormat`: R8G8B8A8_UNORM over an R8G8B8A8_SRGB image (made with the mutable-format
    // flag) stores the values as written, as a RenderTexture does. ReadPixels needs the
    // image's transfer-source usage.
    static RenderTexture Wrap(VkImage image, VkFormat viewFormat, uint32_t width, uint32_t height, std::string name);
};

} // namespace Engine::Vulkan

#pragma once

// Private to Engine/Gpu: a window surface and its swapchain.

#include "Engine/Gpu/Vulkan/VulkanTarget.h"

#include <memory>
#include <string>
#include <vector>

struct GLFWwindow;

namespace Engine::Vulkan {

class SwapchainTarget : public TargetResource {
public:
    SwapchainTarget(GLFWwindow* window, std::string name);
    SwapchainTarget(const SwapchainTarget&) = delete;
    SwapchainTarget& operator=(const SwapchainTarget&) = delete;
    ~SwapchainTarget() override { Dispose(); }

    void Dispose();

    uint32_t Width() const override { return m_extent.width; }
    uint32_t Height() const override { return m_extent.height; }
    VkFormat Format() const override { return m_format; }
    const std::string& Name() const override { return m_name; }
    bool Disposed() const override { return m_surface == VK_NULL_HANDLE; }
    Frame BeginDraw(const char* caller) override;

    void Resized();
    bool Lost() const { return m_lost; }

    // Shows the acquired image, if any.
    void Present();
    // Presents every swapchain drawn into since the last call.
    static void PresentAll();

private:
    void Create(const char* caller);
    void DestroySwapchain();
    // Raises for an acquire that did not give an image; marks the surface lost when the
    // window is gone.
    void CheckAcquire(VkResult r, const char* caller);

    std::shared_ptr<Device> m_device;
    GLFWwindow* m_window;
    std::string m_name;
    VkSurfaceKHR m_surface = VK_NULL_HANDLE;
    VkSwapchainKHR m_swapchain = VK_NULL_HANDLE;
    VkFormat m_format = VK_FORMAT_UNDEFINED;
    VkExtent2D m_extent{0, 0};
    std::vector<VkImageView> m_views;
    std::vector<VkFramebuffer> m_framebuffers;
    VkFence m_acquireFence = VK_NULL_HANDLE;
    uint32_t m_imageIndex = 0;
    bool m_acquired = false;
    bool m_drawnSinceAcquire = false;
    bool m_outOfDate = false;
    bool m_lost = false;
};

} // namespace Engine::Vulkan

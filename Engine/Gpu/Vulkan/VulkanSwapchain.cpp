/*
 * Draws into a GLFW window through Vulkan, one acquired image per frame. The first BeginDraw of a
 * frame acquires an image, waits on a fence until it is free, and puts the target on a
 * process-wide list; later draws reuse that image. PresentAll empties the list and presents each
 * target on it, so the draws must have finished by then. A resize rebuilds the swapchain at once,
 * or sets m_outOfDate so that an image in hand is presented first. Once m_lost is set, BeginDraw
 * throws and Resized does nothing. Swapchain at the end forwards to the SwapchainTarget it was
 * built with.
 */
#include "Engine/Gpu/Vulkan/VulkanSwapchain.h"

#include "Engine/Gpu/Swapchain.h"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <algorithm>
#include <stdexcept>

namespace Engine::Vulkan {
namespace {

// Swapchains drawn into since the last PresentAll.
std::vector<SwapchainTarget*>& Drawn() {
    // Holds plain pointers without owning them. BeginDraw adds a target once per acquire, so there
    // are no duplicates between presents, and Dispose takes it out again so that PresentAll cannot
    // reach a destroyed object.
    static std::vector<SwapchainTarget*> s_drawn;
    return s_drawn;
}

} // namespace

SwapchainTarget::SwapchainTarget(GLFWwindow* window, std::string name)
    : m_device(Device::Shared()), m_window(window), m_name(std::move(name)) {
    const char* caller = "Swapchain::Swapchain()";
    if (!window)
        throw std::invalid_argument(std::string(caller) + ": no window");
    // Tested before the surface is made, so a throw here leaves nothing to release.
    if (!m_device->CanPresent())
        throw std::runtime_error(std::string(caller) + ": the Vulkan device '" + m_device->Name() + "' has no swapchains");
    Check(glfwCreateWindowSurface(m_device->Instance(), window, nullptr, &m_surface),
          (std::string(caller) + ": glfwCreateWindowSurface").c_str());
    // A constructor that throws never gets its destructor run, so the surface, and whatever was
    // made after it, must be released here by hand.
    try {
        // Starts false, so a query that fails without writing a value also counts as unsupported.
        VkBool32 supported = VK_FALSE;
        vkGetPhysicalDeviceSurfaceSupportKHR(m_device->Physical(), m_device->QueueFamily(), m_surface, &supported);
        if (!supported)
            throw std::runtime_error(std::string(caller) + ": the device's queue cannot present to window '" + m_name + "'");
        // No flags are set, so the fence starts unsignalled, as vkAcquireNextImageKHR requires.
        auto fence = Make<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
        Check(vkCreateFence(m_device->Handle(), &fence, nullptr, &m_acquireFence),
              (std::string(caller) + ": vkCreateFence").c_str());
        Create(caller);
    } catch (...) {
        Dispose();
        throw;
    }
}

// Builds the swapchain, its views and its framebuffers for the window's current size, replacing
// earlier ones. Must not run while an image is acquired, because m_imageIndex would then refer to
// a swapchain that is gone.
void SwapchainTarget::Create(const char* caller) {
    VkPhysicalDevice physical = m_device->Physical();
    VkSurfaceCapabilitiesKHR caps;
    const VkResult capsResult = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, m_surface, &caps);
    // Set before the result is checked, so that later draws report the window as gone.
    if (capsResult == VK_ERROR_SURFACE_LOST_KHR)
        m_lost = true;
    Check(capsResult, (std::string(caller) + ": vkGetPhysicalDeviceSurfaceCapabilitiesKHR").c_str());
    uint32_t count = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(physical, m_surface, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(physical, m_surface, &count, formats.data());
    // Stored as written, like offscreen textures, so a window shows what a PNG would.
    auto chosen = std::find_if(formats.begin(), formats.end(), [](const VkSurfaceFormatKHR& f) {
        return f.format == VK_FORMAT_B8G8R8A8_UNORM || f.format == VK_FORMAT_R8G8B8A8_UNORM;
    });
    // An empty format list ends up here too.
    if (chosen == formats.end())
        throw std::runtime_error(std::string(caller) + ": window '" + m_name + "' offers no 8-bit UNORM format");
    m_format = chosen->format;

    int width = 0, height = 0;
    glfwGetFramebufferSize(m_window, &width, &height);
    // A width of UINT32_MAX means the surface takes its size from the swapchain. The framebuffer
    // size is then fitted to the limits: a width of 5000 with a maximum of 4096 gives 4096.
    m_extent = caps.currentExtent.width != UINT32_MAX
                   ? caps.currentExtent
                   : VkExtent2D{std::clamp<uint32_t>(uint32_t(width), caps.minImageExtent.width, caps.maxImageExtent.width),
                                std::clamp<uint32_t>(uint32_t(height), caps.minImageExtent.height, caps.maxImageExtent.height)};
    // One image above the minimum, so an acquire waits less often on the window system. A maximum
    // of 0 means no limit: minimum 2 and maximum 0 give 3, while minimum 2 and maximum 2 give 2.
    uint32_t images = caps.minImageCount + 1;
    if (caps.maxImageCount != 0)
        images = std::min(images, caps.maxImageCount);

    auto info = Make<VkSwapchainCreateInfoKHR>(VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR);
    info.surface = m_surface;
    info.minImageCount = images;
    info.imageFormat = m_format;
    info.imageColorSpace = chosen->colorSpace;
    info.imageExtent = m_extent;
    info.imageArrayLayers = 1;
    info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = caps.currentTransform;
    // Without opaque support, x & -x keeps the lowest supported bit, since exactly one may be
    // passed: 0xC gives 0x4.
    info.compositeAlpha = (caps.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR)
                              ? VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR
                              : VkCompositeAlphaFlagBitsKHR(caps.supportedCompositeAlpha & -caps.supportedCompositeAlpha);
    info.presentMode = VK_PRESENT_MODE_FIFO_KHR;  // always available
    info.clipped = VK_TRUE;
    // The old swapchain, null on the first call, has to exist while the new one is made from it,
    // so it is destroyed only afterwards.
    info.oldSwapchain = m_swapchain;
    VkSwapchainKHR created = VK_NULL_HANDLE;
    Check(vkCreateSwapchainKHR(m_device->Handle(), &info, nullptr, &created),
          (std::string(caller) + ": vkCreateSwapchainKHR").c_str());
    DestroySwapchain();
    m_swapchain = created;

    // The driver may make more images than were asked for, so the count is read back.
    vkGetSwapchainImagesKHR(m_device->Handle(), m_swapchain, &count, nullptr);
    std::vector<VkImage> swapImages(count);
    vkGetSwapchainImagesKHR(m_device->Handle(), m_swapchain, &count, swapImages.data());
    // The clearing pass also serves for framebuffers used with the loading pass of the same
    // format.
    const VkRenderPass pass = RenderPasses::Get(m_format, true, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
    for (VkImage image : swapImages) {
        m_views.push_back(CreateColorView(m_device->Handle(), image, m_format, caller));
        m_framebuffers.push_back(
            CreateFramebuffer(m_device->Handle(), pass, m_views.back(), m_extent.width, m_extent.height, caller));
    }
    m_outOfDate = false;
}

void SwapchainTarget::DestroySwapchain() {
    VkDevice device = m_device->Handle();
    // Submitted work may still use the framebuffers and views, and Vulkan forbids destroying them
    // until it ends.
    vkDeviceWaitIdle(device);
    for (VkFramebuffer f : m_framebuffers) vkDestroyFramebuffer(device, f, nullptr);
    for (VkImageView v : m_views) vkDestroyImageView(device, v, nullptr);
    m_framebuffers.clear();
    m_views.clear();
    if (m_swapchain) vkDestroySwapchainKHR(device, m_swapchain, nullptr);
    m_swapchain = VK_NULL_HANDLE;
}

void SwapchainTarget::Dispose() {
    // Can run twice, by an explicit call and then from the destructor: each handle is nulled once
    // destroyed.
    std::erase(Drawn(), this);
    DestroySwapchain();
    if (m_acquireFence) vkDestroyFence(m_device->Handle(), m_acquireFence, nullptr);
    m_acquireFence = VK_NULL_HANDLE;
    // The surface goes after its swapchain, as Vulkan demands. The null handle is what Disposed()
    // tests.
    if (m_surface) vkDestroySurfaceKHR(m_device->Instance(), m_surface, nullptr);
    m_surface = VK_NULL_HANDLE;
    m_acquired = false;
}

TargetResource::Frame SwapchainTarget::BeginDraw(const char* caller) {
    if (Disposed())
        throw std::logic_error(std::string(caller) + ": swapchain '" + m_name + "' was disposed");
    if (m_lost)
        throw std::runtime_error(std::string(caller) + ": the window of swapchain '" + m_name + "' is gone");
    if (!m_acquired) {
        // A rebuild put off by Resized or asked for by a present happens here, where no image is
        // held.
        if (m_outOfDate)
            Create(caller);
        VkResult r = vkAcquireNextImageKHR(m_device->Handle(), m_swapchain, UINT64_MAX, VK_NULL_HANDLE,
                                           m_acquireFence, &m_imageIndex);
        // An out-of-date result hands over no image and leaves the fence unsignalled, so the same
        // fence serves the retry. A second such result goes to CheckAcquire as an error.
        if (r == VK_ERROR_OUT_OF_DATE_KHR) {
            Create(caller);
            r = vkAcquireNextImageKHR(m_device->Handle(), m_swapchain, UINT64_MAX, VK_NULL_HANDLE, m_acquireFence,
                                      &m_imageIndex);
        }
        CheckAcquire(r, caller);
        // The window system may still be reading the image when the acquire returns. Waiting on
        // the host means the draws need no semaphore.
        Check(vkWaitForFences(m_device->Handle(), 1, &m_acquireFence, VK_TRUE, UINT64_MAX),
              (std::string(caller) + ": vkWaitForFences").c_str());
        // The next acquire needs the fence unsignalled again.
        vkResetFences(m_device->Handle(), 1, &m_acquireFence);
        m_acquired = true;
        m_drawnSinceAcquire = false;
        Drawn().push_back(this);
    }
    // Read before the flag changes: the first draw after an acquire gets mustClear true, the
    // second gets false and keeps what the first drew.
    Frame frame{m_framebuffers[m_imageIndex], VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, !m_drawnSinceAcquire};
    m_drawnSinceAcquire = true;
    return frame;
}

void SwapchainTarget::CheckAcquire(VkResult r, const char* caller) {
    if (r == VK_SUCCESS || r == VK_SUBOPTIMAL_KHR)
        return;
    // With no timeout, "not ready" means the window system has no image left to give: the
    // window was destroyed. Every later acquire would answer the same, so say it once.
    if (r == VK_ERROR_SURFACE_LOST_KHR || r == VK_NOT_READY || r == VK_TIMEOUT) {
        m_lost = true;
        throw std::runtime_error(std::string(caller) + ": the window of swapchain '" + m_name + "' is gone (" +
                                 (r == VK_ERROR_SURFACE_LOST_KHR ? "VK_ERROR_SURFACE_LOST_KHR" : ResultName(r)) + ")");
    }
    Check(r, (std::string(caller) + ": vkAcquireNextImageKHR").c_str());
}

void SwapchainTarget::Resized() {
    if (Disposed() || m_lost)
        return;
    if (m_acquired)
        m_outOfDate = true;  // made anew after this frame's present
    else
        Create("Swapchain::Resized()");
}

void SwapchainTarget::Present() {
    if (!m_acquired)
        return;
    // Cleared before presenting, so whatever the result, the next BeginDraw acquires a new image.
    m_acquired = false;
    auto info = Make<VkPresentInfoKHR>(VK_STRUCTURE_TYPE_PRESENT_INFO_KHR);
    info.swapchainCount = 1;
    info.pSwapchains = &m_swapchain;
    info.pImageIndices = &m_imageIndex;
    // The draws were waited for on the host, so the present needs no semaphore.
    const VkResult r = vkQueuePresentKHR(m_device->Queue(), &info);
    // A suboptimal present did show the image, but the swapchain no longer matches the window, so
    // it is rebuilt as well.
    if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR) {
        m_outOfDate = true;
        return;
    }
    if (r == VK_ERROR_SURFACE_LOST_KHR) {
        m_lost = true;
        return;
    }
    Check(r, "Graphics::PresentFrame(): vkQueuePresentKHR");
}

void SwapchainTarget::PresentAll() {
    std::vector<SwapchainTarget*> drawn;
    // The list is emptied first, so a target drawn into afterwards registers for the next frame.
    drawn.swap(Drawn());
    for (SwapchainTarget* s : drawn)
        s->Present();
}

} // namespace Engine::Vulkan

namespace Engine {

Swapchain::Swapchain(GLFWwindow* window, std::string name)
    : RenderTarget(std::make_shared<Vulkan::SwapchainTarget>(window, std::move(name))) {}

void Swapchain::Resized() {
    if (m_resource)
        static_cast<Vulkan::SwapchainTarget&>(*m_resource).Resized();
}

bool Swapchain::Lost() const {
    return m_resource && static_cast<const Vulkan::SwapchainTarget&>(*m_resource).Lost();
}

void Swapchain::Dispose() {
    if (m_resource)
        static_cast<Vulkan::SwapchainTarget&>(*m_resource).Dispose();
}

} // namespace Engine

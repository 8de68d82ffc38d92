#pragma once

// Private to Engine/Gpu: what draws render into, and the render passes that do it.

#include "Engine/Gpu/Vulkan/VulkanDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Vulkan {

// Render passes of one colour attachment, made once per process per (format, clear or load,
// final layout). Passes of the same format are compatible with each other.
class RenderPasses {
public:
    // clear: the attachment is cleared whatever it held; else it is loaded in `finalLayout`.
    static VkRenderPass Get(VkFormat format, bool clear, VkImageLayout finalLayout);
};

// The Vulkan side of a RenderTarget.
class TargetResource {
public:
    virtual ~TargetResource() = default;

    virtual uint32_t Width() const = 0;
    virtual uint32_t Height() const = 0;
    virtual VkFormat Format() const = 0;
    virtual const std::string& Name() const = 0;
    virtual bool Disposed() const = 0;

    struct Frame {
        VkFramebuffer framebuffer = VK_NULL_HANDLE;
        VkImageLayout layout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;  // before and after a pass
        bool mustClear = false;  // the image holds nothing defined yet
    };
    // The image to draw into now. A swapchain acquires its next image at the first call of a
    // frame and keeps it until it is presented.
    virtual Frame BeginDraw(const char* caller) = 0;
    // After the draws of BeginDraw's image were submitted and finished.
    virtual void EndDraw() {}
};

// An offscreen RGBA8 image with its view and framebuffer, kept in the colour-attachment
// layout between passes.
class ImageTarget : public TargetResource {
public:
    ImageTarget(uint32_t width, uint32_t height, std::string name);
    // Over an image someone else owns and keeps in the colour-attachment layout between
    // passes (an OpenXR swapchain image); draws write it through a view of `viewFormat`.
    // Disposing frees the view and framebuffer, never the image.
    ImageTarget(VkImage image, VkFormat viewFormat, uint32_t width, uint32_t height, std::string name);
    ImageTarget(const ImageTarget&) = delete;
    ImageTarget& operator=(const ImageTarget&) = delete;
    ~ImageTarget() override { Dispose(); }

    void Dispose();

    uint32_t Width() const override { return m_width; }
    uint32_t Height() const override { return m_height; }
    VkFormat Format() const override { return m_format; }
    const std::string& Name() const override { return m_name; }
    bool Disposed() const override { return m_image == VK_NULL_HANDLE; }
    Frame BeginDraw(const char* caller) override;

    // RGBA rows, top first.
    std::vector<uint8_t> ReadPixels();

private:
    std::shared_ptr<Device> m_device;
    uint32_t m_width;
    uint32_t m_height;
    std::string m_name;
    VkFormat m_format = VK_FORMAT_R8G8B8A8_UNORM;
    bool m_ownsImage = true;
    VkImage m_image = VK_NULL_HANDLE;
    VkDeviceMemory m_memory = VK_NULL_HANDLE;
    VkImageView m_view = VK_NULL_HANDLE;
    VkFramebuffer m_framebuffer = VK_NULL_HANDLE;
};

// Makes an image view and a framebuffer of one colour attachment for `pass`.
VkImageView CreateColorView(VkDevice device, VkImage image, VkFormat format, const std::string& where);
VkFramebuffer CreateFramebuffer(VkDevice device, VkRenderPass pass, VkImageView view, uint32_t width,
                                uint32_t height, const std::string& where);

} // namespace Engine::Vulkan

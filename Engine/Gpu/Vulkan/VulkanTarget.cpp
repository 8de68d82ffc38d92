/*
 * Provides the render passes and the offscreen images that draws go into. RenderPasses::Get makes
 * each pass on first request and keeps it for later ones; framebuffers are built against its
 * clearing variant. An ImageTarget either creates its image and memory or wraps an image owned
 * elsewhere, then adds a view and a framebuffer. Between passes the image rests in the
 * colour-attachment layout: BeginDraw reports that layout, and ReadPixels leaves it for a copy and
 * restores it. Both refuse a disposed target.
 */
#include "Engine/Gpu/Vulkan/VulkanTarget.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>

namespace Engine::Vulkan {
namespace {

// Holds a share of the device, so the device outlives the passes: the destructor body destroys
// them before the member lets go of that share.
struct RenderPassCache {
    std::shared_ptr<Device> device = Device::Shared();
    std::map<std::tuple<VkFormat, bool, VkImageLayout>, VkRenderPass> passes;
    ~RenderPassCache() {
        for (auto& [key, pass] : passes)
            vkDestroyRenderPass(device->Handle(), pass, nullptr);
    }
};

} // namespace

// Looks the pass up by its three settings and creates it on a miss. The cache keeps ownership, so
// callers must not destroy the result. The map has no lock, so calls must not overlap between
// threads.
VkRenderPass RenderPasses::Get(VkFormat format, bool clear, VkImageLayout finalLayout) {
    static RenderPassCache s_cache;
    const auto key = std::make_tuple(format, clear, finalLayout);
    if (auto it = s_cache.passes.find(key); it != s_cache.passes.end())
        return it->second;

    VkAttachmentDescription color{};
    color.format = format;
    color.samples = VK_SAMPLE_COUNT_1_BIT;
    color.loadOp = clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    color.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    color.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    color.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // UNDEFINED lets the driver drop the old contents, which suits a clear and accepts an image in
    // whatever layout, such as one just acquired. A loading pass has to name the real layout,
    // which is the one the previous pass ended in.
    color.initialLayout = clear ? VK_IMAGE_LAYOUT_UNDEFINED : finalLayout;
    color.finalLayout = finalLayout;
    // Index 0 is the position in pAttachments. The pass moves the image into this layout for
    // drawing and to finalLayout at its end.
    VkAttachmentReference ref{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &ref;
    // Earlier passes into the same image, earlier copies out of it and a swapchain's acquire
    // all come before this pass's colour writes.
    VkSubpassDependency before{};
    // With VK_SUBPASS_EXTERNAL as the source, this dependency also orders the move out of
    // initialLayout, which must not start before the earlier work is done.
    before.srcSubpass = VK_SUBPASS_EXTERNAL;
    before.dstSubpass = 0;
    before.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT;
    before.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    before.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_TRANSFER_READ_BIT;
    before.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    // The other direction: the colour writes, and the move to finalLayout, are finished and
    // visible before a later pass blends over or loads the image, or a copy such as the one in
    // ReadPixels reads it.
    VkSubpassDependency after{};
    after.srcSubpass = 0;
    after.dstSubpass = VK_SUBPASS_EXTERNAL;
    after.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    after.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT;
    after.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    after.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT |
                          VK_ACCESS_TRANSFER_READ_BIT;
    // The pointers in info refer to locals, which is enough because Vulkan reads them only during
    // vkCreateRenderPass.
    const VkSubpassDependency dependencies[2] = {before, after};

    auto info = Make<VkRenderPassCreateInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO);
    info.attachmentCount = 1;
    info.pAttachments = &color;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = 2;
    info.pDependencies = dependencies;
    VkRenderPass pass = VK_NULL_HANDLE;
    Check(vkCreateRenderPass(s_cache.device->Handle(), &info, nullptr, &pass),
          "Vulkan::RenderPasses::Get(): vkCreateRenderPass");
    // Stored only after the result was checked, so the cache holds no failed passes.
    s_cache.passes.emplace(key, pass);
    return pass;
}

// The caller owns the view and must destroy it before the image. `where` only begins the error
// text.
VkImageView CreateColorView(VkDevice device, VkImage image, VkFormat format, const std::string& where) {
    auto info = Make<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
    info.image = image;
    info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    info.format = format;
    // Mip level 0 and array layer 0 alone, which is all that a framebuffer of one layer draws
    // into.
    info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkImageView view = VK_NULL_HANDLE;
    Check(vkCreateImageView(device, &info, nullptr, &view), (where + ": vkCreateImageView").c_str());
    return view;
}

// The framebuffer fits `pass` and the passes compatible with it. It refers to the view, so it must
// be destroyed first, and the size may not exceed the image's.
VkFramebuffer CreateFramebuffer(VkDevice device, VkRenderPass pass, VkImageView view, uint32_t width,
                                uint32_t height, const std::string& where) {
    auto info = Make<VkFramebufferCreateInfo>(VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO);
    info.renderPass = pass;
    info.attachmentCount = 1;
    info.pAttachments = &view;
    info.width = width;
    info.height = height;
    info.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    Check(vkCreateFramebuffer(device, &info, nullptr, &framebuffer), (where + ": vkCreateFramebuffer").c_str());
    return framebuffer;
}

// Creates the image, binds memory to it, adds view and framebuffer, then clears it, so that even a
// target never drawn into reads back as defined pixels.
ImageTarget::ImageTarget(uint32_t width, uint32_t height, std::string name)
    : m_device(Device::Shared()), m_width(width), m_height(height), m_name(std::move(name)) {
    const std::string where = "RenderTexture::RenderTexture(): texture '" + m_name + "'";
    const uint32_t limit = m_device->Limits().maxImageDimension2D;
    // Both ends are allowed: with a limit of 16384, sides of 1 and 16384 pass, while 0 and 16385
    // throw. Checked before anything is created.
    if (width == 0 || height == 0 || width > limit || height > limit)
        throw std::invalid_argument(where + " of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels; each side must be 1 to " + std::to_string(limit));
    VkDevice device = m_device->Handle();
    // The destructor does not run when a constructor throws, so the catch block frees what exists
    // so far. Handles not reached yet are still null and are skipped.
    try {
        auto info = Make<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
        info.imageType = VK_IMAGE_TYPE_2D;
        info.format = Format();
        info.extent = {width, height, 1};
        info.mipLevels = 1;
        info.arrayLayers = 1;
        info.samples = VK_SAMPLE_COUNT_1_BIT;
        info.tiling = VK_IMAGE_TILING_OPTIMAL;
        // Besides drawing, the image is a copy source for ReadPixels and a transfer destination
        // for the clear below.
        info.usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT |
                     VK_IMAGE_USAGE_TRANSFER_DST_BIT;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        Check(vkCreateImage(device, &info, nullptr, &m_image), (where + ": vkCreateImage").c_str());

        VkMemoryRequirements req;
        vkGetImageMemoryRequirements(device, m_image, &req);
        // memoryTypeBits has one bit for each memory type the image may live in; UINT32_MAX is the
        // answer when none fits.
        const uint32_t type = m_device->FindMemoryType(req.memoryTypeBits, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
        if (type == UINT32_MAX)
            throw std::runtime_error(where + ": no memory type for the image");
        auto alloc = Make<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
        alloc.allocationSize = req.size;
        alloc.memoryTypeIndex = type;
        Check(vkAllocateMemory(device, &alloc, nullptr, &m_memory), (where + ": vkAllocateMemory").c_str());
        // Memory has to be bound before a view can be made of the image.
        Check(vkBindImageMemory(device, m_image, m_memory, 0), (where + ": vkBindImageMemory").c_str());
        m_view = CreateColorView(device, m_image, Format(), where);
        m_framebuffer = CreateFramebuffer(device, RenderPasses::Get(Format(), true, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL),
                                          m_view, width, height, where);

        // Transparent black, in the layout every pass starts and ends in.
        m_device->SubmitAndWait([&](VkCommandBuffer cb) {
            const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
            auto toClear = Make<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
            // Both set to IGNORED, because the image stays with one queue family and only its
            // layout changes.
            toClear.srcQueueFamilyIndex = toClear.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            toClear.image = m_image;
            toClear.subresourceRange = range;
            // A new image holds nothing worth keeping, so there is also no earlier write to wait
            // for and srcAccessMask stays 0.
            toClear.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
            toClear.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
            toClear.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
            vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr,
                                 0, nullptr, 1, &toClear);
            const VkClearColorValue zero{};
            vkCmdClearColorImage(cb, m_image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range);
            // Copies the image, range and queue fields; the layouts and access masks are set anew.
            // It makes the clear visible to the first pass, including one that loads.
            auto toColor = toClear;
            toColor.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
            toColor.newLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
            toColor.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
            toColor.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
            vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, 0,
                                 0, nullptr, 0, nullptr, 1, &toColor);
        });
    } catch (...) {
        Dispose();
        throw;
    }
}

// No memory is allocated and no clear is recorded: contents and layout are the owner's business.
// The image must outlive this target's view.
ImageTarget::ImageTarget(VkImage image, VkFormat viewFormat, uint32_t width, uint32_t height, std::string name)
    : m_device(Device::Shared()), m_width(width), m_height(height), m_name(std::move(name)), m_format(viewFormat),
      m_ownsImage(false), m_image(image) {
    const std::string where = "RenderTexture: external image '" + m_name + "'";
    try {
        m_view = CreateColorView(m_device->Handle(), m_image, m_format, where);
        m_framebuffer = CreateFramebuffer(m_device->Handle(),
                                          RenderPasses::Get(m_format, true, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL),
                                          m_view, width, height, where);
    } catch (...) {
        Dispose();
        throw;
    }
}

// Destroys users before what they use: framebuffer, view, image, then memory. Nothing here waits
// for the device, so submitted work must be done with these handles. Nulling them makes a second
// call do nothing, and the null image is what Disposed() tests, for a wrapped image too.
void ImageTarget::Dispose() {
    VkDevice device = m_device->Handle();
    if (m_framebuffer) vkDestroyFramebuffer(device, m_framebuffer, nullptr);
    if (m_view) vkDestroyImageView(device, m_view, nullptr);
    if (m_image && m_ownsImage) vkDestroyImage(device, m_image, nullptr);
    if (m_memory) vkFreeMemory(device, m_memory, nullptr);
    m_framebuffer = VK_NULL_HANDLE;
    m_view = VK_NULL_HANDLE;
    m_image = VK_NULL_HANDLE;
    m_memory = VK_NULL_HANDLE;
}

TargetResource::Frame ImageTarget::BeginDraw(const char* caller) {
    if (Disposed())
        throw std::logic_error(std::string(caller) + ": texture '" + m_name + "' was disposed");
    // mustClear is false because an owned image was already filled when it was made, so a loading
    // pass finds defined pixels from the first draw on.
    return Frame{m_framebuffer, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, false};
}

// Copies the image into a buffer the host can read and returns its bytes. Blocks until the GPU has
// finished, so it is slow to call every frame.
std::vector<uint8_t> ImageTarget::ReadPixels() {
    const char* caller = "RenderTexture::ReadPixels()";
    if (Disposed())
        throw std::logic_error(std::string(caller) + ": texture '" + m_name + "' was disposed");
    // Widened before multiplying: 32768 x 32768 x 4 is 4294967296, which would wrap to 0 in 32
    // bits.
    const uint64_t bytes = uint64_t(m_width) * m_height * 4;
    Device::Allocation staging = m_device->CreateBuffer(
        bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
        VK_MEMORY_PROPERTY_HOST_CACHED_BIT, caller, m_name + " readback");
    std::vector<uint8_t> pixels(bytes);
    try {
        m_device->SubmitAndWait([&](VkCommandBuffer cb) {
            // Waits for earlier colour writes and moves the image to the layout the copy reads
            // from. The old layout must be the true one, or the contents could be lost.
            auto toCopy = Make<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
            toCopy.srcQueueFamilyIndex = toCopy.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            toCopy.image = m_image;
            toCopy.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
            toCopy.oldLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
            toCopy.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
            toCopy.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
            toCopy.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
            vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0,
                                 nullptr, 0, nullptr, 1, &toCopy);
            // Row length and image height stay 0, which means tightly packed rows, so the buffer
            // holds exactly width x height x 4 bytes.
            VkBufferImageCopy region{};
            region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
            region.imageExtent = {m_width, m_height, 1};
            vkCmdCopyImageToBuffer(cb, m_image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, staging.buffer, 1, &region);
            // Returns the image to its resting layout, which the next loading pass and the next
            // ReadPixels both name as the current one.
            auto back = toCopy;
            back.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
            back.newLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
            back.srcAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
            back.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
            vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, 0, 0,
                                 nullptr, 0, nullptr, 1, &back);
            // Waiting for the submission does not by itself make the copied bytes visible to the
            // CPU; this barrier does. The memory is host-coherent, so no invalidate call is
            // needed.
            auto toHost = Make<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
            toHost.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
            toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
            vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &toHost, 0,
                                 nullptr, 0, nullptr);
        });
        std::memcpy(pixels.data(), staging.mapped, bytes);
    } catch (...) {
        // The staging buffer has to be given back by hand, here and on the normal path.
        m_device->DestroyBuffer(staging);
        throw;
    }
    m_device->DestroyBuffer(staging);
    return pixels;
}

} // namespace Engine::Vulkan

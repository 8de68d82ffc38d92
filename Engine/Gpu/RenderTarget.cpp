/*
 * Checks a target handle before each use and passes the call on to the shared backend object.
 * Resource() is the gate for size, name and pixel reads, so an empty or disposed handle raises an
 * error that names the calling method. Copies hold the same resource, so a Dispose() through one
 * of them is seen by the others.
 */
#include "Engine/Gpu/RenderTarget.h"

#include "Engine/Gpu/RenderTexture.h"
#include "Engine/Gpu/Vulkan/VulkanExternal.h"
#include "Engine/Gpu/Vulkan/VulkanTarget.h"

#include <stdexcept>

namespace Engine {

bool RenderTarget::IsValid() const { return m_resource && !m_resource->Disposed(); }

Vulkan::TargetResource& RenderTarget::Resource(const char* caller) const {
    if (!m_resource)
        throw std::logic_error(std::string(caller) + ": no render target");
    if (m_resource->Disposed())
        throw std::logic_error(std::string(caller) + ": render target '" + m_resource->Name() + "' was disposed");
    return *m_resource;
}

uint32_t RenderTarget::Width() const { return Resource("RenderTarget::Width()").Width(); }
uint32_t RenderTarget::Height() const { return Resource("RenderTarget::Height()").Height(); }
const std::string& RenderTarget::Name() const { return Resource("RenderTarget::Name()").Name(); }

RenderTexture::RenderTexture(uint32_t width, uint32_t height, std::string name)
    : RenderTarget(std::make_shared<Vulkan::ImageTarget>(width, height, std::move(name))) {}

std::vector<uint8_t> RenderTexture::ReadPixels() const {
    // Called only for its throw: the cast below needs a resource that is present and not disposed.
    Resource("RenderTexture::ReadPixels()");
    return static_cast<Vulkan::ImageTarget&>(*m_resource).ReadPixels();
}

void RenderTexture::Dispose() {
    // An empty handle is passed over here, so Dispose() does not throw where ReadPixels() would.
    if (m_resource)
        static_cast<Vulkan::ImageTarget&>(*m_resource).Dispose();
}

namespace Vulkan {

ExternalImages::Handles ExternalImages::DeviceHandles() {
    Device& device = Device::Get();
    return {device.Instance(), device.Physical(), device.Handle(), device.QueueFamily(), 0};
}

RenderTexture ExternalImages::Wrap(VkImage image, VkFormat viewFormat, uint32_t width, uint32_t height,
                                   std::string name) {
    return RenderTexture(std::make_shared<ImageTarget>(image, viewFormat, width, height, std::move(name)));
}

} // namespace Vulkan
} // namespace Engine

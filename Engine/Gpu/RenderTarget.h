#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

namespace Vulkan { class TargetResource; }

// Where draws go: an offscreen texture (RenderTexture) or a window's swapchain (Swapchain).
// A handle: copies refer to the same target; an empty handle is no target.
class RenderTarget {
public:
    RenderTarget() = default;

    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }
    bool operator==(const RenderTarget& other) const { return m_resource == other.m_resource; }

    uint32_t Width() const;
    uint32_t Height() const;
    const std::string& Name() const;

    // Backend access.
    Vulkan::TargetResource& Resource(const char* caller) const;

protected:
    explicit RenderTarget(std::shared_ptr<Vulkan::TargetResource> resource) : m_resource(std::move(resource)) {}

    std::shared_ptr<Vulkan::TargetResource> m_resource;
};

} // namespace Engine

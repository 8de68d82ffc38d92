#pragma once

#include "Engine/Gpu/RenderTarget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

namespace Vulkan { class ExternalImages; }

// An offscreen RGBA8 colour target (8 bits per channel, stored as written: no sRGB
// conversion). It starts cleared to transparent black.
class RenderTexture : public RenderTarget {
public:
    RenderTexture() = default;  // no texture
    // Throws for a zero size and for a size beyond the device's image limit.
    RenderTexture(uint32_t width, uint32_t height, std::string name = {});

    // The pixels as RGBA bytes, rows from the top of the image down.
    std::vector<uint8_t> ReadPixels() const;

    // Frees the image now; the handle and its copies become invalid. A texture over an
    // external image (Vulkan::ExternalImages) frees only what it made over it.
    void Dispose();

private:
    friend class Vulkan::ExternalImages;
    explicit RenderTexture(std::shared_ptr<Vulkan::TargetResource> resource) : RenderTarget(std::move(resource)) {}
};

} // namespace Engine

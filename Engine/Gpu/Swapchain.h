#pragma once

#include "Engine/Gpu/RenderTarget.h"

#include <string>

struct GLFWwindow;

namespace Engine {

// The images a window shows (Engine/Window makes the window). A camera drawing into it draws
// into the image acquired for this frame; Graphics::PresentFrame shows it. The size follows
// the window's framebuffer.
class Swapchain : public RenderTarget {
public:
    Swapchain() = default;  // no swapchain
    // Throws when the device cannot present to the window.
    explicit Swapchain(GLFWwindow* window, std::string name = {});

    // Frees the swapchain and the window's surface now.
    void Dispose();
};

} // namespace Engine

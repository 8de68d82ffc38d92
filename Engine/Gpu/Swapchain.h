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

    // The window's framebuffer changed size: the images are made anew at the new size (at
    // once between frames, else before the next draw), so the view rescales instead of
    // being cropped.
    void Resized();
    // The window was destroyed under the swapchain (by the window system, not by us):
    // nothing can be drawn into it any more, and each draw raises.
    bool Lost() const;
};

} // namespace Engine

#pragma once

#include <cstdint>
#include <string>

#include "Engine/Gpu/Swapchain.h"

struct GLFWwindow;

namespace Engine {

// A desktop window (GLFW) with the swapchain cameras draw into. Optional at run time: a
// headless run never makes one, and making one without a display throws.
class Window {
public:
    Window(uint32_t width, uint32_t height, const std::string& title);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // Whether a display can host windows (GLFW starts); tells nothing about the GPU.
    static bool DisplayAvailable();

    // Handles the window system's events; call once per frame.
    void PollEvents();
    bool ShouldClose() const;

    // What cameras draw into to show their image here.
    const Swapchain& Target() const { return m_swapchain; }

private:
    GLFWwindow* m_window = nullptr;
    Swapchain m_swapchain;
};

} // namespace Engine

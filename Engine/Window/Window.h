#pragma once

#include <cstdint>
#include <string>

#include "Engine/Gpu/Swapchain.h"
#include "Engine/Window/WindowEvents.h"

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

    // Handles the window system's events, telling the receiver; call once per frame.
    void PollEvents();
    // The user closed the window, the program asked to (RequestClose), or the window was
    // destroyed from outside.
    bool ShouldClose() const;
    void RequestClose();

    // Who hears the window's input and resizes; none: nobody. The receiver must outlive the
    // window or be replaced first. A resize rebuilds the swapchain at the new size either way.
    void SetEventReceiver(WindowEvents* receiver) { m_receiver = receiver; }
    WindowEvents* EventReceiver() const { return m_receiver; }

    // What cameras draw into to show their image here.
    const Swapchain& Target() const { return m_swapchain; }

private:
    static Window& Of(GLFWwindow* window);
    void InstallCallbacks();

    GLFWwindow* m_window = nullptr;
    Swapchain m_swapchain;
    WindowEvents* m_receiver = nullptr;
};

} // namespace Engine

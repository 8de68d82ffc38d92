/*
 * Opens a GLFW window and builds a swapchain on it. The window has to exist before the swapchain
 * and outlive it, which sets the order in both constructor and destructor.
 */
#include "Engine/Window/Window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <stdexcept>

namespace Engine {
namespace {

// GLFW starts once per process, at the first window.
bool StartGlfw() {
    // The static keeps the first result, so a failed start is not tried again.
    static const bool s_started = glfwInit() == GLFW_TRUE;
    return s_started;
}

std::string GlfwError() {
    // Stays null when GLFW has no error recorded; reading the error also clears it.
    const char* description = nullptr;
    glfwGetError(&description);
    return description ? description : "unknown error";
}

} // namespace

bool Window::DisplayAvailable() { return StartGlfw(); }

Window::Window(uint32_t width, uint32_t height, const std::string& title) {
    if (!StartGlfw())
        throw std::runtime_error("Window::Window(): no display for windows (" + GlfwError() + ")");
    // GLFW creates no OpenGL context, leaving drawing to the swapchain.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    m_window = glfwCreateWindow(int(width), int(height), title.c_str(), nullptr, nullptr);
    if (!m_window)
        throw std::runtime_error("Window::Window(): cannot open window '" + title + "' (" + GlfwError() + ")");
    try {
        m_swapchain = Swapchain(m_window, title);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the window is released here.
        glfwDestroyWindow(m_window);
        throw;
    }
}

Window::~Window() {
    // Disposed by hand because members are destroyed after this body, when the window would
    // already be gone.
    m_swapchain.Dispose();
    glfwDestroyWindow(m_window);
}

void Window::PollEvents() { glfwPollEvents(); }

bool Window::ShouldClose() const { return glfwWindowShouldClose(m_window) == GLFW_TRUE; }

} // namespace Engine

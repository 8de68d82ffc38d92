#include "Engine/Window/Window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <stdexcept>

namespace Engine {
namespace {

// GLFW starts once per process, at the first window.
bool StartGlfw() {
    static const bool s_started = glfwInit() == GLFW_TRUE;
    return s_started;
}

std::string GlfwError() {
    const char* description = nullptr;
    glfwGetError(&description);
    return description ? description : "unknown error";
}

} // namespace

bool Window::DisplayAvailable() { return StartGlfw(); }

Window::Window(uint32_t width, uint32_t height, const std::string& title) {
    if (!StartGlfw())
        throw std::runtime_error("Window::Window(): no display for windows (" + GlfwError() + ")");
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    m_window = glfwCreateWindow(int(width), int(height), title.c_str(), nullptr, nullptr);
    if (!m_window)
        throw std::runtime_error("Window::Window(): cannot open window '" + title + "' (" + GlfwError() + ")");
    try {
        m_swapchain = Swapchain(m_window, title);
    } catch (...) {
        glfwDestroyWindow(m_window);
        throw;
    }
    InstallCallbacks();
}

Window& Window::Of(GLFWwindow* window) { return *static_cast<Window*>(glfwGetWindowUserPointer(window)); }

void Window::InstallCallbacks() {
    glfwSetWindowUserPointer(m_window, this);
    glfwSetKeyCallback(m_window, [](GLFWwindow* w, int key, int, int action, int) {
        // Repeats are no new presses: a held key stays pressed.
        if (action != GLFW_REPEAT && key != GLFW_KEY_UNKNOWN)
            if (WindowEvents* r = Of(w).m_receiver)
                r->OnKey(key, action == GLFW_PRESS);
    });
    glfwSetCharCallback(m_window, [](GLFWwindow* w, unsigned int codePoint) {
        if (WindowEvents* r = Of(w).m_receiver)
            r->OnText(char32_t(codePoint));
    });
    glfwSetCursorPosCallback(m_window, [](GLFWwindow* w, double x, double y) {
        if (WindowEvents* r = Of(w).m_receiver)
            r->OnCursor(x, y);
    });
    glfwSetMouseButtonCallback(m_window, [](GLFWwindow* w, int button, int action, int) {
        if (WindowEvents* r = Of(w).m_receiver)
            r->OnMouseButton(button, action == GLFW_PRESS);
    });
    glfwSetScrollCallback(m_window, [](GLFWwindow* w, double dx, double dy) {
        if (WindowEvents* r = Of(w).m_receiver)
            r->OnScroll(dx, dy);
    });
    glfwSetFramebufferSizeCallback(m_window, [](GLFWwindow* w, int width, int height) {
        Window& window = Of(w);
        if (width > 0 && height > 0)  // a minimised window keeps its images
            window.m_swapchain.Resized();
        if (WindowEvents* r = window.m_receiver)
            r->OnResize(width, height);
    });
}

Window::~Window() {
    const bool gone = m_swapchain.Lost();
    m_swapchain.Dispose();
    // A window destroyed by someone else cannot be destroyed again: the window system would
    // answer with an error that ends the process. GLFW keeps its small record of it.
    if (!gone)
        glfwDestroyWindow(m_window);
}

void Window::PollEvents() { glfwPollEvents(); }

bool Window::ShouldClose() const {
    return glfwWindowShouldClose(m_window) == GLFW_TRUE || m_swapchain.Lost();
}

void Window::RequestClose() { glfwSetWindowShouldClose(m_window, GLFW_TRUE); }

} // namespace Engine

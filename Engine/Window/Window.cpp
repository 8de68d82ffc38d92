#include "Engine/Window/Window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <stdexcept>

#include "Engine/Core/ErrorBoundary.h"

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

namespace {
// The receiver runs at an error boundary: nothing may unwind through the window system.
template <typename F>
void Tell(GLFWwindow* window, F&& f) {
    if (WindowEvents* receiver = static_cast<Window*>(glfwGetWindowUserPointer(window))->EventReceiver())
        RunGuarded([&] { f(*receiver); });
}
} // namespace

void Window::InstallCallbacks() {
    glfwSetWindowUserPointer(m_window, this);
    glfwSetKeyCallback(m_window, [](GLFWwindow* w, int key, int, int action, int) {
        // Repeats are no new presses: a held key stays pressed.
        if (action != GLFW_REPEAT && key != GLFW_KEY_UNKNOWN)
            Tell(w, [&](WindowEvents& r) { r.OnKey(key, action == GLFW_PRESS); });
    });
    glfwSetCharCallback(m_window, [](GLFWwindow* w, unsigned int codePoint) {
        Tell(w, [&](WindowEvents& r) { r.OnText(char32_t(codePoint)); });
    });
    glfwSetCursorPosCallback(m_window, [](GLFWwindow* w, double x, double y) {
        Tell(w, [&](WindowEvents& r) { r.OnCursor(x, y); });
    });
    glfwSetMouseButtonCallback(m_window, [](GLFWwindow* w, int button, int action, int) {
        Tell(w, [&](WindowEvents& r) { r.OnMouseButton(button, action == GLFW_PRESS); });
    });
    glfwSetScrollCallback(m_window, [](GLFWwindow* w, double dx, double dy) {
        Tell(w, [&](WindowEvents& r) { r.OnScroll(dx, dy); });
    });
    glfwSetFramebufferSizeCallback(m_window, [](GLFWwindow* w, int width, int height) {
        if (width > 0 && height > 0)  // a minimised window keeps its images
            RunGuarded([&] { Of(w).m_swapchain.Resized(); });
        Tell(w, [&](WindowEvents& r) { r.OnResize(width, height); });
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

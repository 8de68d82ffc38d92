#pragma once

namespace Engine {

// What a window tells its host, as the window system reports it. Key and mouse-button codes
// are GLFW's (GLFW_KEY_*, GLFW_MOUSE_BUTTON_*); positions are in window pixels from the
// top-left corner. Called on the main thread from Window::PollEvents.
class WindowEvents {
public:
    virtual void OnKey(int key, bool pressed) = 0;
    // A character typed (after the keyboard layout and modifiers), as a Unicode code point.
    virtual void OnText(char32_t codePoint) = 0;
    virtual void OnCursor(double x, double y) = 0;
    virtual void OnMouseButton(int button, bool pressed) = 0;
    virtual void OnScroll(double dx, double dy) = 0;
    // The size of the image the window shows, in pixels.
    virtual void OnResize(int width, int height) = 0;

protected:
    ~WindowEvents() = default;
};

} // namespace Engine

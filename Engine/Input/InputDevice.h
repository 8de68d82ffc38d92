#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// An input device as the host (or a test) drives it: a layout ("Gamepad", "Keyboard",
// "Mouse", "Pen", "Touchscreen", "Joystick", "XRController") with named controls, each
// holding a float value (buttons: 1 pressed, 0 released). Controls are paths below the
// device ("leftStick/up"); a control path segment may carry usages ("Submit" on the
// gamepad's south button) that bindings such as "*/{Submit}" name.
class InputDevice {
public:
    // Raises InputNotFoundError for a layout that is not built in.
    explicit InputDevice(std::string_view layout);

    const std::string& Layout() const { return m_layout; }
    // The layout and the layouts it derives from (a Mouse is also a Pointer).
    bool IsLayout(std::string_view layout) const;

    const std::vector<std::string>& Controls() const { return m_controls; }
    bool HasControl(std::string_view control) const;
    // The usages of a control or of a path segment above it ("leftStick").
    const std::vector<std::string>& Usages(std::string_view path) const;

    float Value(std::string_view control) const;
    void SetValue(const std::string& control, float value);

private:
    std::string m_layout;
    std::vector<std::string> m_layouts;
    std::vector<std::string> m_controls;
    std::map<std::string, std::vector<std::string>, std::less<>> m_usages;
    std::map<std::string, float, std::less<>> m_values;
};

} // namespace Engine

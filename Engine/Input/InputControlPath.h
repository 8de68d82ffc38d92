#pragma once

#include <string_view>

namespace Engine {

class InputDevice;

// Binding paths: "<Layout>/control/child", "*/{Usage}", "<Touchscreen>/touch*/press".
// The first segment names the device ("*" any, "<Layout>" that layout or one derived from
// it); each later one matches a control path segment by name (case-insensitive, '*' any run
// of characters) or, as "{Usage}", by a usage of that segment. A path may stop above the
// leaf: "<Gamepad>/leftStick" covers "leftStick/x" and the others below it.
class InputControlPath {
public:
    static bool Matches(std::string_view pattern, const InputDevice& device, std::string_view control);
};

} // namespace Engine

#pragma once

#include <string>
#include <vector>

namespace Engine {

// A control scheme: the binding group that marks its bindings and the devices it needs.
struct InputControlScheme {
    struct DeviceRequirement {
        std::string controlPath; // "<Gamepad>"
        bool isOptional = false;
        bool isOR = false;       // an alternative to the requirement before it
    };

    std::string name;
    std::string bindingGroup;
    std::vector<DeviceRequirement> deviceRequirements;
};

} // namespace Engine

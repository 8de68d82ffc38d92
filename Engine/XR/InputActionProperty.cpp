/*
 * Builds properties that either point at a borrowed action or carry a private map holding their
 * own.
 */
#include "Engine/XR/InputActionProperty.h"

namespace Engine {

InputActionProperty InputActionProperty::Reference(InputAction* action) {
    InputActionProperty property;
    property.m_action = action;
    return property;
}

InputActionProperty InputActionProperty::OwnAction(std::string name, InputActionType type,
                                                   const std::vector<std::string>& paths) {
    InputActionProperty property;
    // Copies of the property share this map, so the action that m_action points into it for lives
    // until the last copy is gone.
    property.m_ownMap = std::make_shared<InputActionMap>(nullptr, "", "");
    InputAction& action = property.m_ownMap->AddAction(name, type);
    for (const std::string& path : paths) {
        InputBinding binding;
        binding.path = path;
        // The binding refers to its action by name, so this must match the name given to
        // AddAction.
        binding.action = name;
        property.m_ownMap->AddBinding(binding);
    }
    property.m_action = &action;
    return property;
}

} // namespace Engine

/*
 * Owns the actions and bindings of one map and finds actions by name. It stores no enabled state:
 * the map's state is read from its actions, and enabling or disabling goes to each of them in
 * turn. Adding checks neither for repeated names nor for unknown actions;
 * InputActionAsset::FromJson does that before it calls in.
 */
#include "Engine/Input/InputActionMap.h"

#include <algorithm>

#include "Engine/Input/InputActionAsset.h"
#include "Engine/Input/InputErrors.h"

namespace Engine {

InputActionMap::InputActionMap(InputActionAsset* asset, std::string name, std::string id)
    : m_asset(asset), m_name(std::move(name)), m_id(std::move(id)) {}

InputAction& InputActionMap::AddAction(std::string name, InputActionType type, std::string id,
                                       std::string expectedControlType, bool initialStateCheck,
                                       std::string processors, std::string interactions) {
    // InputAction takes initialStateCheck last, unlike this method. It is also given this map by
    // reference.
    m_actions.push_back(std::make_unique<InputAction>(*this, std::move(name), type, std::move(id),
                                                      std::move(expectedControlType), std::move(processors),
                                                      std::move(interactions), initialStateCheck));
    // The unique_ptr keeps the action at its address while more are added.
    return *m_actions.back();
}

void InputActionMap::AddBinding(InputBinding binding) { m_bindings.push_back(std::move(binding)); }

// The first match in adding order wins.
InputAction* InputActionMap::FindAction(std::string_view name, bool throwIfNotFound) const {
    for (const auto& action : m_actions)
        if (action->Name() == name)
            return action.get();
    if (throwIfNotFound)
        throw InputNotFoundError("InputActionMap::FindAction(): no action '" + std::string(name) + "' in map '" +
                                 m_name + "'");
    return nullptr;
}

// False for a map without actions.
bool InputActionMap::Enabled() const {
    return std::any_of(m_actions.begin(), m_actions.end(), [](const auto& a) { return a->Enabled(); });
}

void InputActionMap::Enable() {
    for (const auto& action : m_actions)
        action->Enable();
}

void InputActionMap::Disable() {
    for (const auto& action : m_actions)
        action->Disable();
}

} // namespace Engine

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Engine/Input/InputAction.h"
#include "Engine/Input/InputActionMap.h"

namespace Engine {

// A field that names an input action: either a reference to an action of an action set
// (not owned; it must outlive the property) or an action of its own with its bindings.
// A default-made property yields no action.
class InputActionProperty {
public:
    InputActionProperty() = default;
    static InputActionProperty Reference(InputAction* action);
    // An action owned by the property, bound to each control path given.
    static InputActionProperty OwnAction(std::string name, InputActionType type, const std::vector<std::string>& paths);

    // None when the property names nothing.
    InputAction* action() const { return m_action; }

private:
    std::shared_ptr<InputActionMap> m_ownMap;
    InputAction* m_action = nullptr;
};

} // namespace Engine

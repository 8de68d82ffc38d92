#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Input/InputAction.h"
#include "Engine/Input/InputBinding.h"

namespace Engine {

class InputActionAsset;

// A named set of actions and the bindings that feed them.
class InputActionMap {
public:
    InputActionMap(InputActionAsset* asset, std::string name, std::string id);
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& Name() const { return m_name; }
    const std::string& Id() const { return m_id; }
    // None for a map made on its own.
    InputActionAsset* Asset() const { return m_asset; }

    InputAction& AddAction(std::string name, InputActionType type, std::string id = {},
                           std::string expectedControlType = {}, bool initialStateCheck = false,
                           std::string processors = {}, std::string interactions = {});
    void AddBinding(InputBinding binding);

    const std::vector<std::unique_ptr<InputAction>>& Actions() const { return m_actions; }
    const std::vector<InputBinding>& Bindings() const { return m_bindings; }

    // Exact name. Raises InputNotFoundError when asked to and the name is not there;
    // otherwise returns none.
    InputAction* FindAction(std::string_view name, bool throwIfNotFound = false) const;

    // Any action enabled.
    bool Enabled() const;
    void Enable();
    void Disable();

private:
    InputActionAsset* m_asset;
    std::string m_name;
    std::string m_id;
    std::vector<std::unique_ptr<InputAction>> m_actions;
    std::vector<InputBinding> m_bindings;
};

} // namespace Engine

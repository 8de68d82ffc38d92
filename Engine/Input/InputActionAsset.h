#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Input/InputActionMap.h"
#include "Engine/Input/InputBinding.h"
#include "Engine/Input/InputControlScheme.h"

namespace Engine {

// Action maps and control schemes read from JSON in the action-asset form:
//   {"version": 1, "name": ..., "maps": [{"name", "id", "actions": [{"name", "type", "id",
//    "expectedControlType", "processors", "interactions", "initialStateCheck"}],
//    "bindings": [{"name", "id", "path", "interactions", "processors", "groups", "action",
//    "isComposite", "isPartOfComposite"}]}],
//    "controlSchemes": [{"name", "bindingGroup", "devices": [{"devicePath", "isOptional", "isOR"}]}]}
// Each asset has its own action objects: two assets read from one text are independent.
class InputActionAsset {
public:
    // Raises std::invalid_argument naming what is wrong: text that is not JSON, a wrong
    // version, a missing or mistyped member, an unknown action type, a binding naming an
    // action its map lacks, a repeated name or id.
    static std::unique_ptr<InputActionAsset> FromJson(std::string_view json);

    explicit InputActionAsset(std::string name = {});
    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    const std::string& Name() const { return m_name; }
    const std::vector<std::unique_ptr<InputActionMap>>& ActionMaps() const { return m_maps; }
    const std::vector<InputControlScheme>& ControlSchemes() const { return m_schemes; }
    InputActionMap& AddActionMap(std::string name, std::string id = {});
    void AddControlScheme(InputControlScheme scheme) { m_schemes.push_back(std::move(scheme)); }

    // Exact names. Raise InputNotFoundError when asked to and the name is not there;
    // otherwise return none. FindAction takes "Map/Action" or a bare action name (the first
    // map that has it).
    InputActionMap* FindActionMap(std::string_view name, bool throwIfNotFound = false) const;
    InputAction* FindAction(std::string_view name, bool throwIfNotFound = false) const;
    // -1 when there is no scheme of that name.
    int FindControlSchemeIndex(std::string_view name) const;

    // Only bindings in this binding group act (its groups member is used); none: all do.
    const std::optional<InputBinding>& BindingMask() const { return m_bindingMask; }
    void SetBindingMask(std::optional<InputBinding> mask) { m_bindingMask = std::move(mask); }
    // Only these device layouts feed the actions; none: every device does.
    const std::optional<std::vector<std::string>>& Devices() const { return m_devices; }
    void SetDevices(std::optional<std::vector<std::string>> devices) { m_devices = std::move(devices); }

    bool Enabled() const;
    void Enable();
    void Disable();

private:
    std::string m_name;
    std::vector<std::unique_ptr<InputActionMap>> m_maps;
    std::vector<InputControlScheme> m_schemes;
    std::optional<InputBinding> m_bindingMask;
    std::optional<std::vector<std::string>> m_devices;
};

} // namespace Engine

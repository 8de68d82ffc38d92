/*
 * Turns changes of bound controls into started, performed and canceled callbacks. Enable registers
 * the action with InputSystem; from then on OnControlChanged compares the value over all bound
 * controls with m_pressed and fires when the two disagree. Binds decides which controls count,
 * using the map's bindings and the asset's device list and mask, and is asked anew on each read,
 * so changes to those take effect at once. Disable and the destructor unregister, but only Disable
 * can fire a cancel.
 */
#include "Engine/Input/InputAction.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/ErrorBoundary.h"
#include "Engine/Input/InputActionAsset.h"
#include "Engine/Input/InputActionMap.h"
#include "Engine/Input/InputControlPath.h"
#include "Engine/Input/InputSystem.h"
#include "Engine/Time/Time.h"

namespace Engine {

namespace {
constexpr float kPressPoint = 0.5f;
}

InputAction::InputAction(InputActionMap& map, std::string name, InputActionType type, std::string id,
                         std::string expectedControlType, std::string processors, std::string interactions,
                         bool initialStateCheck)
    : m_map(map), m_name(std::move(name)), m_type(type), m_id(std::move(id)),
      m_expectedControlType(std::move(expectedControlType)), m_processors(std::move(processors)),
      m_interactions(std::move(interactions)), m_initialStateCheck(initialStateCheck) {}

InputAction::~InputAction() { InputSystem::Unregister(*this); }

std::vector<const InputBinding*> InputAction::Bindings() const {
    std::vector<const InputBinding*> result;
    for (const InputBinding& binding : m_map.Bindings())
        if (binding.action == m_name)
            result.push_back(&binding);
    return result;
}

void InputAction::Enable() {
    if (m_enabled)
        return;
    m_enabled = true;
    InputSystem::Register(*this);
    // A control already held counts only with the initial state check; otherwise it has to
    // return to rest before it can trigger the action.
    const bool actuated = m_type == InputActionType::Button ? ReadValue() >= kPressPoint : ReadValue() != 0;
    m_pressed = !m_initialStateCheck && actuated;
    m_initialCheckPending = m_initialStateCheck;
}

void InputAction::Disable() {
    if (!m_enabled)
        return;
    // State is cleared before the cancel goes out, so a callback finds the action disabled and a
    // nested Disable returns at once.
    m_enabled = false;
    m_initialCheckPending = false;
    InputSystem::Unregister(*this);
    if (m_pressed) {
        m_pressed = false;
        Fire(m_canceled, InputActionPhase::Canceled, {}, 0);
    }
}

// Two std::function objects cannot be compared with each other, so the key is what identifies a
// handler. New entries go to the end, and Fire runs them in that order.
void InputAction::Add(Callbacks& list, const void* key, Callback callback) {
    const bool present = std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == key; });
    if (!present)
        list.emplace_back(key, std::move(callback));
}

void InputAction::Remove(Callbacks& list, const void* key) {
    std::erase_if(list, [&](const auto& e) { return e.first == key; });
}

void InputAction::AddStarted(const void* key, Callback callback) { Add(m_started, key, std::move(callback)); }
void InputAction::RemoveStarted(const void* key) { Remove(m_started, key); }
void InputAction::AddPerformed(const void* key, Callback callback) { Add(m_performed, key, std::move(callback)); }
void InputAction::RemovePerformed(const void* key) { Remove(m_performed, key); }
void InputAction::AddCanceled(const void* key, Callback callback) { Add(m_canceled, key, std::move(callback)); }
void InputAction::RemoveCanceled(const void* key) { Remove(m_canceled, key); }

void InputAction::Fire(const Callbacks& list, InputActionPhase phase, const std::string& control, float value) {
    // Noted before the callbacks run, so WasPerformedThisFrame() is already true inside them, and
    // also when none is registered.
    if (phase == InputActionPhase::Performed)
        m_performedFrame = Time::FrameCount();
    InputActionContext context{this, phase, control, value};
    // A callback may add or remove callbacks, or disable this action.
    const Callbacks callbacks = list;
    // Because the copy is walked, a callback removed by an earlier one still runs this time, and
    // one added now waits for the next Fire.
    for (const auto& entry : callbacks)
        RunGuarded([&] { entry.second(context); });
}

// Worked out from the flags and never Canceled: that phase reaches callbacks through their context
// only.
InputActionPhase InputAction::Phase() const {
    if (!m_enabled)
        return InputActionPhase::Disabled;
    if (!m_pressed)
        return InputActionPhase::Waiting;
    return m_type == InputActionType::Value ? InputActionPhase::Started : InputActionPhase::Performed;
}

// -1 means not performed yet.
bool InputAction::WasPerformedThisFrame() const { return m_performedFrame >= 0 && m_performedFrame == Time::FrameCount(); }

bool InputAction::Binds(const InputDevice& device, std::string_view control) const {
    std::string_view maskGroups;
    if (const InputActionAsset* asset = m_map.Asset()) {
        // A list that is set but empty lets no device through, whereas a mask with empty groups
        // filters nothing.
        if (const auto& devices = asset->Devices())
            if (std::find(devices->begin(), devices->end(), device.Layout()) == devices->end())
                return false;
        if (const auto& mask = asset->BindingMask())
            maskGroups = mask->groups;
    }
    for (const InputBinding* binding : Bindings()) {
        // A composite's own entry is passed over, but its parts are matched by their paths like
        // plain bindings.
        if (binding->isComposite || (!maskGroups.empty() && !binding->InGroup(maskGroups)))
            continue;
        if (InputControlPath::Matches(binding->path, device, control))
            return true;
    }
    return false;
}

// The strongest control wins and nothing is summed: -0.8 and 0.3 give 0.8, while two controls at
// 0.3 give 0.3 and stay below the press point. The sign is lost here; callbacks get the signed
// value of the control that changed.
float InputAction::ReadValue() const {
    float value = 0;
    for (const auto& device : InputSystem::Devices())
        for (const std::string& control : device->Controls())
            if (Binds(*device, control))
                value = std::max(value, std::abs(device->Value(control)));
    return value;
}

void InputAction::OnControlChanged(const InputDevice& device, const std::string& control, float value) {
    const std::string path = "<" + device.Layout() + ">/" + control;
    switch (m_type) {
    case InputActionType::PassThrough:
        Fire(m_performed, InputActionPhase::Performed, path, value);
        break;
    case InputActionType::Button: {
        // Asks the devices again, so they must already hold the new value. With two buttons bound
        // and both held, releasing one still reads 1 from the other and nothing is canceled.
        const bool pressed = ReadValue() >= kPressPoint;
        if (pressed && !m_pressed) {
            // Set before firing, so callbacks see IsPressed() as true and a nested change does not
            // start the action twice.
            m_pressed = true;
            Fire(m_started, InputActionPhase::Started, path, value);
            // A started callback may have disabled the action; Disable has then already sent the
            // cancel, and no performed may follow it.
            if (m_enabled)
                Fire(m_performed, InputActionPhase::Performed, path, value);
        } else if (!pressed && m_pressed) {
            m_pressed = false;
            Fire(m_canceled, InputActionPhase::Canceled, path, value);
        }
        break;
    }
    // From rest, the values 0.2, 0.6 and 0 on one control give started and performed, then
    // performed, then canceled.
    case InputActionType::Value: {
        const bool actuated = ReadValue() != 0;
        if (actuated) {
            if (!m_pressed) {
                m_pressed = true;
                Fire(m_started, InputActionPhase::Started, path, value);
            }
            if (m_enabled)
                Fire(m_performed, InputActionPhase::Performed, path, value);
        } else if (m_pressed) {
            m_pressed = false;
            Fire(m_canceled, InputActionPhase::Canceled, path, value);
        }
        break;
    }
    }
}

void InputAction::RunInitialStateCheck() {
    if (!m_initialCheckPending)
        return;
    // Cleared first, so the check runs once per Enable even if a callback leads back here.
    m_initialCheckPending = false;
    for (const auto& device : InputSystem::Devices())
        for (const std::string& control : device->Controls())
            if (device->Value(control) != 0 && Binds(*device, control)) {
                // One call is enough for a Button or Value, since OnControlChanged reads all bound
                // controls itself. If the first control found is at 0.2 and another at 1, a Button
                // is pressed, though the context names the first. Returning right away also avoids
                // walking on through devices after callbacks have run.
                OnControlChanged(*device, control, device->Value(control));
                return;
            }
}

} // namespace Engine

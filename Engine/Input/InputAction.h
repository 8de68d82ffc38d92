#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine/Input/InputBinding.h"

namespace Engine {

class InputActionMap;
class InputDevice;
class InputAction;

enum class InputActionType { Value, Button, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

// What a callback learns about the change that triggered it.
struct InputActionContext {
    InputAction* action = nullptr;
    InputActionPhase phase = InputActionPhase::Waiting;
    std::string control; // "<Gamepad>/buttonSouth"; empty for a cancel on disable
    float value = 0;
};

// One action of an action map. While enabled it follows the controls its bindings match:
// a Button is performed when its actuation crosses the press point (0.5) upwards and
// cancelled when it falls back; a PassThrough is performed on every change of a bound
// control; a Value starts when actuated, is performed on each change and is cancelled
// when all its controls are back at rest. Callbacks are keyed: adding under a key that is
// already registered keeps the first one, so registering the same handler twice keeps one.
class InputAction {
public:
    using Callback = std::function<void(const InputActionContext&)>;

    InputAction(InputActionMap& map, std::string name, InputActionType type, std::string id,
                std::string expectedControlType, std::string processors, std::string interactions,
                bool initialStateCheck);
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& Name() const { return m_name; }
    InputActionType Type() const { return m_type; }
    const std::string& Id() const { return m_id; }
    const std::string& ExpectedControlType() const { return m_expectedControlType; }
    const std::string& Processors() const { return m_processors; }
    const std::string& Interactions() const { return m_interactions; }
    bool InitialStateCheck() const { return m_initialStateCheck; }
    InputActionMap& ActionMap() const { return m_map; }
    // The map's bindings that name this action, composites and their parts included.
    std::vector<const InputBinding*> Bindings() const;

    bool Enabled() const { return m_enabled; }
    // Enabling an enabled action or disabling a disabled one does nothing. Disabling an
    // action in progress cancels it.
    void Enable();
    void Disable();

    void AddStarted(const void* key, Callback callback);
    void RemoveStarted(const void* key);
    void AddPerformed(const void* key, Callback callback);
    void RemovePerformed(const void* key);
    void AddCanceled(const void* key, Callback callback);
    void RemoveCanceled(const void* key);
    size_t PerformedCallbackCount() const { return m_performed.size(); }

    InputActionPhase Phase() const;
    // Largest absolute value among the bound controls.
    float ReadValue() const;
    bool IsPressed() const { return m_enabled && m_pressed; }
    // Performed in the frame now running (input is read at the start of each frame).
    bool WasPerformedThisFrame() const;

private:
    friend class InputSystem;
    using Callbacks = std::vector<std::pair<const void*, Callback>>;
    static void Add(Callbacks& list, const void* key, Callback callback);
    static void Remove(Callbacks& list, const void* key);
    void Fire(const Callbacks& list, InputActionPhase phase, const std::string& control, float value);

    bool Binds(const InputDevice& device, std::string_view control) const;
    void OnControlChanged(const InputDevice& device, const std::string& control, float value);
    void RunInitialStateCheck();
    // The devices went away with their world: back to rest without callbacks.
    void ForgetControlState() { m_pressed = false; }

    InputActionMap& m_map;
    std::string m_name;
    InputActionType m_type;
    std::string m_id;
    std::string m_expectedControlType;
    std::string m_processors;
    std::string m_interactions;
    bool m_initialStateCheck;

    bool m_enabled = false;
    bool m_pressed = false;  // Button: past the press point; Value: actuated
    bool m_initialCheckPending = false;
    int64_t m_performedFrame = -1;
    Callbacks m_started, m_performed, m_canceled;
};

} // namespace Engine

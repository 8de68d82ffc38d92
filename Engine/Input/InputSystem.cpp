/*
 * Queues control changes and plays them into the devices and the enabled actions once per Update.
 * The setters resolve a path to concrete controls at the moment of the call and append to a queue
 * in one process-wide state, so a device must be added before its controls are driven. Update
 * drains that queue in order, writing a value to the device before telling the actions bound to
 * the control. The first use while a World is current installs a frame-start hook that calls
 * Update, and releasing that hook resets the devices and the queue.
 */
#include "Engine/Input/InputSystem.h"

#include <algorithm>

#include "Engine/Input/InputAction.h"
#include "Engine/Input/InputControlPath.h"
#include "Engine/Input/InputErrors.h"
#include "Engine/Scene/World.h"

namespace Engine {

namespace {
// Names its device by layout, not by pointer, so a change whose device was removed earlier in the
// same batch is skipped by Update's lookup.
struct Change {
    std::string layout;
    std::string control; // empty: remove the device
    float value = 0;
};

struct State {
    std::vector<std::unique_ptr<InputDevice>> devices;
    std::vector<Change> queue;
    // Not owned: Update and Reset call through these pointers, so an action must be unregistered
    // before it is destroyed.
    std::vector<InputAction*> actions; // enabled ones, in enabling order
    bool attached = false;
};

State& TheState() {
    static State state;
    return state;
}

// Held by the World's frame hook: when the World ends its hooks are released, and the
// devices of that run are forgotten with them.
struct WorldAttachment {
    WorldAttachment() = default;
    WorldAttachment(const WorldAttachment&) = delete;
    WorldAttachment& operator=(const WorldAttachment&) = delete;
    // Clearing the flag lets the next use attach to the next World; Reset itself does not attach.
    ~WorldAttachment() {
        TheState().attached = false;
        InputSystem::Reset();
    }
};

// Compares the device's own layout, not those it derives from. AddDevice looks here first, which
// keeps the list to one device per layout.
InputDevice* FindDevice(std::string_view layout) {
    for (auto& device : TheState().devices)
        if (device->Layout() == layout)
            return device.get();
    return nullptr;
}
} // namespace

void InputSystem::AttachToWorld() {
    State& state = TheState();
    // With no current World the flag stays false, so a later call tries again.
    if (state.attached || !World::HasCurrent())
        return;
    // The closure shares ownership, so copies of the hook keep one attachment alive and its
    // destructor runs once, when the last copy goes.
    auto attachment = std::make_shared<WorldAttachment>();
    World::Current().AddFrameStartHook([attachment] { InputSystem::Update(); });
    state.attached = true;
}

InputDevice& InputSystem::AddDevice(std::string_view layout) {
    AttachToWorld();
    if (InputDevice* device = FindDevice(layout))
        return *device;
    State& state = TheState();
    // An unknown layout throws while the device is being built, before the list changes. Each
    // device has its own allocation, so references handed out earlier survive growth of the
    // vector.
    state.devices.push_back(std::make_unique<InputDevice>(layout));
    return *state.devices.back();
}

void InputSystem::RemoveDevice(std::string_view layout) {
    if (!FindDevice(layout))
        throw InputNotFoundError("InputSystem::RemoveDevice(): no <" + std::string(layout) + "> device is added");
    // The empty control marks a removal. Changes queued before it still reach the device, and a
    // second removal in the same batch finds no device and is skipped.
    TheState().queue.push_back({std::string(layout), {}, 0});
}

InputDevice* InputSystem::GetDevice(std::string_view layout) { return FindDevice(layout); }

void InputSystem::SetControl(std::string_view path, bool pressed) { SetControlValue(path, pressed ? 1.0f : 0.0f); }

void InputSystem::SetControlValue(std::string_view path, float value) {
    AttachToWorld();
    State& state = TheState();
    // A plain "<Layout>/control" path (what hosts send every frame) names its control
    // directly; anything else is matched against every control.
    std::string_view layout, exact;
    if (path.size() > 2 && path.front() == '<' && path.find_first_of("*{") == std::string_view::npos)
        if (const size_t close = path.find(">/"); close != std::string_view::npos) {
            // For "<Gamepad>/leftStick/up", close is 8, so layout is "Gamepad" and exact is
            // "leftStick/up".
            layout = path.substr(1, close - 1);
            exact = path.substr(close + 2);
        }
    bool matched = false;
    for (auto& device : state.devices) {
        if (!exact.empty()) {
            // Derived layouts count here, so a "<Pointer>/..." path also reaches a Mouse.
            if (!device->IsLayout(layout))
                continue;
            if (device->HasControl(exact)) {
                state.queue.push_back({device->Layout(), std::string(exact), value});
                matched = true;
                continue;
            }
        }
        // Also reached by a plain path that is no control itself, such as one naming a whole
        // stick: the matcher then covers the controls below it.
        for (const std::string& control : device->Controls())
            if (InputControlPath::Matches(path, *device, control)) {
                state.queue.push_back({device->Layout(), control, value});
                matched = true;
            }
    }
    if (!matched)
        throw InputNotFoundError("InputSystem::SetControl(): no control of an added device matches '" +
                                 std::string(path) + "'");
}

void InputSystem::Update() {
    State& state = TheState();
    {
        // Iterates over a copy because a callback may enable or disable actions; the registration
        // test then skips those that left the list meanwhile. This runs before the queue is read,
        // so it sees the values of the previous read.
        const std::vector<InputAction*> actions = state.actions;
        for (InputAction* action : actions)
            if (IsRegistered(action))
                action->RunInitialStateCheck();
    }
    // Callbacks may queue more changes; those wait for the next read.
    std::vector<Change> queue;
    queue.swap(state.queue);
    for (const Change& change : queue) {
        InputDevice* device = FindDevice(change.layout);
        if (!device)
            continue;
        // Values equal to the current one produce no update. From rest, queued values 1, 1, 0 give
        // two notifications: the press and the release.
        std::vector<std::pair<std::string, float>> updates;
        if (change.control.empty()) {
            for (const std::string& control : device->Controls())
                if (device->Value(control) != 0)
                    updates.emplace_back(control, 0.0f);
        } else if (device->Value(change.control) != change.value) {
            updates.emplace_back(change.control, change.value);
        }
        for (const auto& [control, value] : updates) {
            device->SetValue(control, value);
            const std::vector<InputAction*> actions = state.actions;
            for (InputAction* action : actions)
                if (IsRegistered(action) && action->Binds(*device, control))
                    action->OnControlChanged(*device, control, value);
        }
        // Erased only after the resting values were delivered, since the actions are handed the
        // device by reference.
        if (change.control.empty())
            std::erase_if(state.devices, [&](const auto& d) { return d.get() == device; });
    }
}

void InputSystem::Reset() {
    State& state = TheState();
    state.devices.clear();
    state.queue.clear();
    // The actions stay registered, so they respond again once devices are added.
    for (InputAction* action : state.actions)
        action->ForgetControlState();
}

void InputSystem::Register(InputAction& action) {
    AttachToWorld();
    State& state = TheState();
    if (!IsRegistered(&action))
        state.actions.push_back(&action);
}

void InputSystem::Unregister(InputAction& action) { std::erase(TheState().actions, &action); }

// Compares addresses without dereferencing, so Update can ask about an action that a callback has
// just removed.
bool InputSystem::IsRegistered(const InputAction* action) {
    const auto& actions = TheState().actions;
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

const std::vector<std::unique_ptr<InputDevice>>& InputSystem::Devices() { return TheState().devices; }

} // namespace Engine

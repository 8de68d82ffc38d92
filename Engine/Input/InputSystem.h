#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Input/InputDevice.h"

namespace Engine {

class InputAction;

// The process's input devices and the enabled actions they feed. The host (desktop window,
// headset layer) or a test drives controls by path; changes are queued and read once per
// frame, at the start of the running World's frame, so that "performed this frame" holds for
// the frame's steps. It attaches itself to the running World on first use and forgets its
// devices and queued changes when that World ends.
class InputSystem {
public:
    // Adds the device of a built-in layout (or returns the one already added). Raises
    // InputNotFoundError for an unknown layout.
    static InputDevice& AddDevice(std::string_view layout);
    // Queues the device's removal: at the next read its controls return to rest first.
    static void RemoveDevice(std::string_view layout);
    static InputDevice* GetDevice(std::string_view layout);

    // Queues a new value for every control of the added devices that path matches
    // (exact paths, wildcards and usages alike: "*/{Submit}"). Raises InputNotFoundError
    // when none matches.
    static void SetControl(std::string_view path, bool pressed);
    static void SetControlValue(std::string_view path, float value);

    // Reads the queued changes into the devices and the enabled actions. The frame calls
    // it; a host without a World may call it itself.
    static void Update();
    // Removes every device and queued change; enabled actions return to rest silently.
    static void Reset();

private:
    friend class InputAction;
    static void Register(InputAction& action);
    static void Unregister(InputAction& action);
    static bool IsRegistered(const InputAction* action);
    static const std::vector<std::unique_ptr<InputDevice>>& Devices();
    static void AttachToWorld();
};

} // namespace Engine

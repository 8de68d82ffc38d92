#pragma once

#include <span>
#include <string>
#include <string_view>

namespace Engine {

// What a desktop key or mouse button stands for: one of the right controller's buttons, a
// head movement, or the end of the run.
enum class HostAction {
    Trigger,       // the controller's trigger: points and clicks
    PrimaryButton, // the controller's primary button (A)
    Grip,          // the controller's grip: teleports
    Look,          // held while dragging: turns the head
    MoveForward, MoveBack, MoveLeft, MoveRight, MoveDown, MoveUp,
    Quit,
};

enum class HostInput { Key, MouseButton };

struct HostBinding {
    const char* name;      // what scripts press ("trigger", "primary", "grip", "forward", ...)
    HostAction action;
    HostInput input;
    int code;              // GLFW's key or mouse-button code
    const char* inputName; // the key as a person reads it
    const char* meaning;
};

// The desktop's keys and mouse buttons, one binding each: the only place they are mapped.
std::span<const HostBinding> HostBindings();
// None when no binding has that name, or that input.
const HostBinding* FindHostBinding(std::string_view name);
const HostBinding* FindHostBinding(HostInput input, int code);
// The table as lines of text, for --help.
std::string HostBindingsHelp();

} // namespace Engine

/*
 * Holds the fixed table that ties each scriptable name and each physical key or button to a host
 * action. Lookups scan it from the start by name or by input and code, and the help text is
 * printed from the same rows, so a new row reaches all three.
 */
#include "Engine/Host/HostBindings.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>

namespace Engine {

namespace {
using enum HostAction;
constexpr HostInput kKey = HostInput::Key;
constexpr HostInput kMouse = HostInput::MouseButton;

// Names and input-code pairs must each stay unique, because a lookup returns the first match and
// would hide a later duplicate.
constexpr HostBinding kBindings[] = {
    {"trigger", Trigger, kMouse, GLFW_MOUSE_BUTTON_LEFT, "left mouse button", "controller trigger: click what the ray points at"},
    {"primary", PrimaryButton, kKey, GLFW_KEY_SPACE, "Space", "controller primary button (A): show or hide the menu"},
    {"grip", Grip, kKey, GLFW_KEY_G, "G", "controller grip: teleport to the floor the ray points at"},
    {"look", Look, kMouse, GLFW_MOUSE_BUTTON_RIGHT, "right mouse drag", "turn the head"},
    {"forward", MoveForward, kKey, GLFW_KEY_W, "W", "move the head forward"},
    {"back", MoveBack, kKey, GLFW_KEY_S, "S", "move the head back"},
    {"left", MoveLeft, kKey, GLFW_KEY_A, "A", "move the head left"},
    {"right", MoveRight, kKey, GLFW_KEY_D, "D", "move the head right"},
    {"down", MoveDown, kKey, GLFW_KEY_Q, "Q", "move the head down"},
    {"up", MoveUp, kKey, GLFW_KEY_E, "E", "move the head up"},
    {"quit", Quit, kKey, GLFW_KEY_ESCAPE, "Escape", "end the run"},
};
} // namespace

std::span<const HostBinding> HostBindings() { return kBindings; }

const HostBinding* FindHostBinding(std::string_view name) {
    auto it = std::find_if(std::begin(kBindings), std::end(kBindings),
                           [&](const HostBinding& b) { return b.name == name; });
    // Points into the static table, so callers may keep the result; DesktopHost does so until a
    // scripted release.
    return it == std::end(kBindings) ? nullptr : &*it;
}

const HostBinding* FindHostBinding(HostInput input, int code) {
    auto it = std::find_if(std::begin(kBindings), std::end(kBindings),
                           [&](const HostBinding& b) { return b.input == input && b.code == code; });
    return it == std::end(kBindings) ? nullptr : &*it;
}

std::string HostBindingsHelp() {
    std::string text;
    char line[160];
    for (const HostBinding& b : kBindings) {
        // Pads the first two columns so the meanings line up. A row too long for the buffer would
        // be cut and lose its newline.
        std::snprintf(line, sizeof line, "  %-18s %-8s %s\n", b.inputName, b.name, b.meaning);
        text += line;
    }
    return text;
}

} // namespace Engine

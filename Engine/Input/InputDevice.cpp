/*
 * Creates a device from a built-in layout and holds the current value of each of its controls. A
 * layout function returns a LayoutSpec, FindLayout picks the one with the wanted name, and the
 * constructor moves its parts into the device and sets every control to 0. The set of controls is
 * fixed from then on: reading or writing an unknown one throws. Changes are not announced here;
 * InputSystem compares values and calls the actions.
 */
#include "Engine/Input/InputDevice.h"

#include <algorithm>

#include "Engine/Input/InputErrors.h"

namespace Engine {

namespace {
// The first of names is the layout's own, the others are those it also counts as. A key of usages
// may be a control or a segment above controls, such as "leftStick". The std::less<> comparison
// lets a string_view be looked up without making a string.
struct LayoutSpec {
    std::vector<std::string> names;
    std::vector<std::string> controls;
    std::map<std::string, std::vector<std::string>, std::less<>> usages;
};

// Adds the leaves below a stick; the stick itself is no control and has no value. Each leaf is
// stored separately, so setting "leftStick/x" does not move "leftStick/right".
void AddStick(std::vector<std::string>& controls, const std::string& stick, bool withAxes = true) {
    for (const char* part : {"up", "down", "left", "right"})
        controls.push_back(stick + "/" + part);
    if (withAxes)
        for (const char* axis : {"x", "y"})
            controls.push_back(stick + "/" + axis);
}

LayoutSpec Gamepad() {
    LayoutSpec l{{"Gamepad"}, {"buttonSouth", "buttonEast", "buttonWest", "buttonNorth", "leftShoulder",
                           "rightShoulder", "leftTrigger", "rightTrigger", "start", "select",
                           "leftStickPress", "rightStickPress"},
             {{"buttonSouth", {"Submit", "PrimaryAction"}},
              {"buttonEast", {"Cancel", "Back"}},
              {"start", {"Menu"}},
              {"leftStick", {"Primary2DAxis"}},
              {"rightStick", {"Secondary2DAxis"}}}};
    // With the 12 controls listed above, the 6 of each stick and the 4 of the dpad make 28.
    AddStick(l.controls, "leftStick");
    AddStick(l.controls, "rightStick");
    AddStick(l.controls, "dpad", false);
    return l;
}

LayoutSpec Keyboard() {
    LayoutSpec l{{"Keyboard"}, {"space", "enter", "escape", "tab", "backspace", "delete", "upArrow", "downArrow",
                            "leftArrow", "rightArrow", "leftShift", "rightShift", "leftCtrl", "rightCtrl",
                            "leftAlt", "rightAlt", "capsLock"},
             {{"enter", {"Submit"}}, {"escape", {"Cancel", "Back"}}}};
    // Letter keys are named by the letter alone, number keys with a prefix: "a", but "digit1".
    for (char c = 'a'; c <= 'z'; ++c)
        l.controls.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c)
        l.controls.push_back(std::string("digit") + c);
    return l;
}

// Every layout that lists "Pointer" among its names calls this, so a path such as
// "<Pointer>/press" finds its control on each.
void AddPointer(LayoutSpec& l) {
    for (const char* c : {"position/x", "position/y", "delta/x", "delta/y", "press"})
        l.controls.push_back(c);
}

LayoutSpec Mouse() {
    LayoutSpec l{{"Mouse", "Pointer"}, {"leftButton", "rightButton", "middleButton", "scroll/x", "scroll/y"},
             {{"leftButton", {"PrimaryAction"}}, {"rightButton", {"SecondaryAction"}}}};
    // Adds "press" beside "leftButton"; the two are separate values, and setting one leaves the
    // other alone.
    AddPointer(l);
    return l;
}

LayoutSpec Pen() {
    LayoutSpec l{{"Pen", "Pointer"}, {"tip", "eraser"}, {{"tip", {"PrimaryAction"}}}};
    AddPointer(l);
    return l;
}

LayoutSpec Touchscreen() {
    LayoutSpec l{{"Touchscreen", "Pointer"}, {}, {}};
    AddPointer(l);
    // Eleven touches with 4 controls each give 44, and the 5 pointer controls bring the total to
    // 49.
    std::vector<std::string> touches = {"primaryTouch"};
    for (int i = 0; i < 10; ++i)
        touches.push_back("touch" + std::to_string(i));
    for (const std::string& touch : touches)
        for (const char* c : {"press", "tap", "position/x", "position/y"})
            l.controls.push_back(touch + "/" + c);
    return l;
}

LayoutSpec Joystick() {
    LayoutSpec l{{"Joystick"}, {"trigger"},
             {{"trigger", {"PrimaryTrigger", "PrimaryAction"}}, {"stick", {"Primary2DAxis"}}, {"hat", {"Hatswitch"}}}};
    AddStick(l.controls, "stick");
    AddStick(l.controls, "hat", false);
    return l;
}

LayoutSpec XRController() {
    LayoutSpec l{{"XRController"},
             {"devicePosition/x", "devicePosition/y", "devicePosition/z", "deviceRotation/x", "deviceRotation/y",
              "deviceRotation/z", "deviceRotation/w", "trigger", "triggerPressed", "grip", "gripPressed",
              "primaryButton", "secondaryButton", "primary2DAxis/x", "primary2DAxis/y", "menu"},
             {{"triggerPressed", {"PrimaryAction"}},
              {"trigger", {"Trigger"}},
              {"gripPressed", {"GripButton"}},
              {"primaryButton", {"PrimaryButton"}},
              {"secondaryButton", {"SecondaryButton"}},
              {"primary2DAxis", {"Primary2DAxis"}},
              {"menu", {"Menu"}}}};
    return l;
}

// Looks only at the first name, so "Pointer" cannot be created although a Mouse, Pen or
// Touchscreen answers to it in IsLayout. Tables are built one after another until one fits, a cost
// paid once per device.
LayoutSpec FindLayout(std::string_view name) {
    for (LayoutSpec (*make)() : {Gamepad, Keyboard, Mouse, Pen, Touchscreen, Joystick, XRController}) {
        LayoutSpec l = make();
        if (l.names.front() == name)
            return l;
    }
    throw InputNotFoundError("InputDevice::InputDevice(): no device layout named '" + std::string(name) + "'");
}

// Usages returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<std::string> kNoUsages;
} // namespace

InputDevice::InputDevice(std::string_view layout) {
    LayoutSpec l = FindLayout(layout);
    // Must precede the move of names, which would leave nothing for front() to read.
    m_layout = l.names.front();
    m_layouts = std::move(l.names);
    m_controls = std::move(l.controls);
    m_usages = std::move(l.usages);
    // m_controls keeps the order of the layout table, while m_values is sorted by name for
    // lookups.
    for (const std::string& control : m_controls)
        m_values.emplace(control, 0.0f);
}

bool InputDevice::IsLayout(std::string_view layout) const {
    return std::find(m_layouts.begin(), m_layouts.end(), layout) != m_layouts.end();
}

bool InputDevice::HasControl(std::string_view control) const { return m_values.find(control) != m_values.end(); }

// Looks up exactly the path given: "leftStick/x" does not inherit the usages of "leftStick".
// InputControlPath therefore asks with the prefix it needs.
const std::vector<std::string>& InputDevice::Usages(std::string_view path) const {
    auto it = m_usages.find(path);
    return it == m_usages.end() ? kNoUsages : it->second;
}

float InputDevice::Value(std::string_view control) const {
    auto it = m_values.find(control);
    if (it == m_values.end())
        throw InputNotFoundError("InputDevice::Value(): no control '" + std::string(control) + "' on <" + m_layout + ">");
    return it->second;
}

// Never adds a control, so a misspelt name throws instead of creating a value nobody reads. The
// value is stored as given, without clamping.
void InputDevice::SetValue(const std::string& control, float value) {
    auto it = m_values.find(control);
    if (it == m_values.end())
        throw InputNotFoundError("InputDevice::SetValue(): no control '" + control + "' on <" + m_layout + ">");
    it->second = value;
}

} // namespace Engine

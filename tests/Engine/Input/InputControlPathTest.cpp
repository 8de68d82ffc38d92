/*
 * Checks which control paths match which controls, using a table of pattern, layout, control and
 * expected answer, and then that a device refuses names its layout does not have. Each row builds
 * its own device, so no row depends on another.
 */
#include <gtest/gtest.h>

#include "Engine/Input/InputControlPath.h"
#include "Engine/Input/InputDevice.h"
#include "Engine/Input/InputErrors.h"

using namespace Engine;

TEST(InputControlPathTest, MatchesByLayoutNameWildcardAndUsage) {
    struct Case {
        const char* pattern;
        const char* layout;
        const char* control;
        bool matches;
    };
    // A pattern may stop above the leaf but not go below it: "leftStick" matches leftStick/up,
    // while "leftStick/up/x" does not. The star covers just its own place in a name, so "touch*"
    // takes touch3 but not primaryTouch.
    const Case cases[] = {
        {"<Gamepad>/buttonSouth", "Gamepad", "buttonSouth", true},
        {"<Gamepad>/buttonSouth", "Gamepad", "buttonEast", false},
        {"<Gamepad>/buttonSouth", "Joystick", "trigger", false},
        {"<Gamepad>/ButtonSouth", "Gamepad", "buttonSouth", true}, // control names ignore case
        {"*/{Submit}", "Gamepad", "buttonSouth", true},
        {"*/{Submit}", "Keyboard", "enter", true},
        {"*/{Submit}", "Gamepad", "buttonEast", false},
        {"*/{Cancel}", "Gamepad", "buttonEast", true},
        {"<XRController>/{PrimaryAction}", "XRController", "triggerPressed", true},
        {"<XRController>/{PrimaryAction}", "XRController", "trigger", false},
        {"<XRController>/{Primary2DAxis}", "XRController", "primary2DAxis/x", true},
        {"<Gamepad>/leftStick", "Gamepad", "leftStick/up", true},   // a path above the leaf
        {"<Gamepad>/leftStick/up", "Gamepad", "leftStick/down", false},
        {"<Gamepad>/leftStick/up/x", "Gamepad", "leftStick/up", false},
        {"<Pointer>/delta", "Mouse", "delta/x", true},              // a base layout
        {"<Pointer>/delta", "Touchscreen", "delta/y", true},
        {"<Pointer>/delta", "Gamepad", "leftStick/x", false},
        {"<Touchscreen>/touch*/press", "Touchscreen", "touch3/press", true},
        {"<Touchscreen>/touch*/press", "Touchscreen", "primaryTouch/press", false},
        {"<Joystick>/{Hatswitch}", "Joystick", "hat/left", true},
        {"Gamepad/buttonSouth", "Gamepad", "buttonSouth", false},   // the layout needs <>
    };
    for (const Case& c : cases) {
        // The constructor throws on an unknown layout, so a new row must name one that exists.
        const InputDevice device(c.layout);
        EXPECT_EQ(InputControlPath::Matches(c.pattern, device, c.control), c.matches)
            << c.pattern << " on " << c.layout << "/" << c.control;
    }
}

TEST(InputDeviceTest, UnknownLayoutAndControlAreRefused) {
    EXPECT_THROW(InputDevice("Wheel"), InputNotFoundError);
    InputDevice gamepad("Gamepad");
    // A misspelt control throws instead of being added as a new one, which keeps typing errors in
    // paths from passing unnoticed.
    EXPECT_THROW(gamepad.SetValue("buttonSouthh", 1), InputNotFoundError);
    gamepad.SetValue("buttonSouth", 1);
    EXPECT_EQ(gamepad.Value("buttonSouth"), 1);
}

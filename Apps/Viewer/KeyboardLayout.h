#pragma once

#include "Engine/Scene/SceneObject.h"

namespace Kelvane::OnScreenKeyboard {
class OnScreenKeyboard;
}

// The on-screen keyboard's panel: five rows of keys, each an object called "Key " and its
// primary label ("Key a", "Key 1", "Key Shift", "Key Left", ...). Letters, digits with their
// shifted symbols and the symbols URLs need type through Key; Shift, Caps, Back, Delete,
// Space, Enter and the two caret keys are the keyboard's special buttons.
class KeyboardLayout {
public:
    static constexpr float k_Width = 960;
    static constexpr float k_Height = 460;

    // Builds the panel "On-Screen Keyboard" under parent with its top-left corner at (x, y),
    // active, so that it becomes the keyboard and hides itself before the first frame.
    static Kelvane::OnScreenKeyboard::OnScreenKeyboard& Build(Engine::SceneObject& parent, float x, float y);
};

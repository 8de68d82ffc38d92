#pragma once

#include <string>

#include "Engine/Math/Color.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"

// The few shapes the viewer's panels are made of. Positions are in UI units from the
// parent rectangle's top-left corner, x to the right and y downwards, as a layout reads.
namespace MenuWidgets {

inline constexpr Engine::Color k_PanelColor{0.09f, 0.1f, 0.13f, 0.92f};
inline constexpr Engine::Color k_ControlColor{0.86f, 0.88f, 0.92f, 1};
inline constexpr Engine::Color k_LightText{0.93f, 0.94f, 0.96f, 1};
inline constexpr Engine::Color k_DarkText{0.07f, 0.08f, 0.1f, 1};

struct Box {
    float x = 0, y = 0, width = 100, height = 100;
};

// Anchors the object's rectangle at its parent's top-left corner and gives it box.
Engine::RectTransform& Place(Engine::SceneObject& object, Box box);
// A new child object called name, placed at box.
Engine::SceneObject& Child(Engine::SceneObject& parent, std::string name, Box box);
// A filled rectangle.
Engine::SceneObject& Panel(Engine::SceneObject& parent, std::string name, Box box, Engine::Color color);
// A label filling its own box.
Engine::Text& Label(Engine::SceneObject& parent, std::string name, Box box, std::string text, float fontSize,
                    Engine::Color color, Engine::TextAlignment alignment);
// The tints of the panels' buttons and keys.
Engine::ColorBlock ButtonColors();
// A button with its caption centred on it.
Engine::Button& LabelledButton(Engine::SceneObject& parent, std::string name, Box box, std::string caption);

} // namespace MenuWidgets

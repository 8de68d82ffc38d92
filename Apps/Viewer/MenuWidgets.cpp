/*
 * Creates the viewer's basic UI objects by layering small helpers: a placed child, then a child
 * with an image or text, then a button built from a panel and a label. All of them go through
 * Place, so one coordinate convention holds throughout.
 */
#include "MenuWidgets.h"

#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"

using namespace Engine;

namespace MenuWidgets {

// Equal anchors make sizeDelta the plain size, whatever the parent's size. The anchor space has y
// upwards, hence the minus: a box at (20, 128) gets the position (20, -128).
RectTransform& Place(SceneObject& object, Box box) {
    RectTransform& rect = RectTransform::Of(object);
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 1};
    rect.anchoredPosition = {box.x, -box.y};
    rect.sizeDelta = {box.width, box.height};
    return rect;
}

SceneObject& Child(SceneObject& parent, std::string name, Box box) {
    SceneObject& object = *SceneObject::Create(std::move(name), &parent.GetTransform());
    Place(object, box);
    return object;
}

SceneObject& Panel(SceneObject& parent, std::string name, Box box, Color color) {
    SceneObject& object = Child(parent, std::move(name), box);
    object.AddComponent<Image>()->color = color;
    return object;
}

Text& Label(SceneObject& parent, std::string name, Box box, std::string text, float fontSize, Color color,
            TextAlignment alignment) {
    Text& label = *Child(parent, std::move(name), box).AddComponent<Text>();
    label.SetText(std::move(text));
    label.SetFontSize(fontSize);
    label.SetColor(color);
    label.SetAlignment(alignment);
    return label;
}

ColorBlock ButtonColors() {
    ColorBlock colors;
    colors.normalColor = k_ControlColor;
    colors.highlightedColor = {0.96f, 0.97f, 1, 1};
    colors.pressedColor = {0.62f, 0.7f, 0.85f, 1};
    colors.selectedColor = {0.78f, 0.84f, 0.96f, 1};
    return colors;
}

Button& LabelledButton(SceneObject& parent, std::string name, Box box, std::string caption) {
    SceneObject& object = Panel(parent, std::move(name), box, Color::White());
    Button& button = *object.AddComponent<Button>();
    button.SetColors(ButtonColors());
    // The label is a child of the button, so its box starts at 0, 0 and repeats the button's size
    // to centre the caption over the whole of it.
    Label(object, "Label", {0, 0, box.width, box.height}, std::move(caption), Canvas::kMenuBodyFontSize, k_DarkText,
          TextAlignment::Center);
    return button;
}

} // namespace MenuWidgets

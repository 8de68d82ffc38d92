#pragma once

#include <string>
#include <vector>

#include "Engine/Math/Color.h"
#include "Engine/Scene/Component.h"

namespace Engine {

class Transform;

enum class TextAlignment {
    TopLeft, Top, TopRight,
    Left, Center, Right,
    BottomLeft, Bottom, BottomRight,
};

// A text label. Its text is UTF-8: labels only show text, nothing indexes into it.
// Shown when the component is enabled and its object active in hierarchy.
class Text : public Component {
public:
    const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    Color GetColor() const { return m_color; }
    void SetColor(Color color) { m_color = color; }
    float FontSize() const { return m_fontSize; }
    void SetFontSize(float size) { m_fontSize = size; }
    TextAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TextAlignment alignment) { m_alignment = alignment; }

    // Shows or hides the label's object.
    void SetActive(bool active);
    bool IsShown() const { return IsActiveAndEnabled(); }

    // The labels on object and its descendants, the object first, then depth first,
    // skipping objects inactive in hierarchy (and everything below them).
    static std::vector<Text*> FindInChildren(SceneObject& object);

    // A new object called name with a label and a layout rectangle, made a child of parent
    // keeping its world pose (it is made at the world origin, unrotated, unit scale).
    static Text& CreateLabelObject(std::string name, Transform& parent);

private:
    std::string m_text;
    Color m_color = Color::Black();
    float m_fontSize = 14;
    TextAlignment m_alignment = TextAlignment::TopLeft;
};

} // namespace Engine

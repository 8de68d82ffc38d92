#pragma once

#include "Engine/Scene/Component.h"
#include "Engine/UI/ColorBlock.h"

namespace Engine {

// A UI control that can be the current selection and has a colour set. Whether a drawn
// control shows the disabled colour follows IsInteractable().
class Selectable : public Component {
public:
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool interactable) { m_interactable = interactable; }
    // Interactable and active and enabled in the scene.
    bool IsInteractable() const { return m_interactable && IsActiveAndEnabled(); }

    const ColorBlock& Colors() const { return m_colors; }
    void SetColors(const ColorBlock& colors) { m_colors = colors; }

    // Makes this control's object the current selection. Raises when the scene has no
    // event system.
    void Select();

    // Called by the event system when the selection moves onto or off this object.
    virtual void OnSelect() {}
    virtual void OnDeselect() {}

private:
    ColorBlock m_colors;
    bool m_interactable = true;
};

} // namespace Engine

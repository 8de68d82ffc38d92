#pragma once

#include "Engine/Scene/Component.h"
#include "Engine/UI/ColorBlock.h"

namespace Engine {

// A UI control that can be the current selection and has a colour set. Whether a drawn
// control shows the disabled colour follows IsInteractable().
class Selectable : public Component {
public:
    // What a drawn control shows, each state with its colour of the colour set.
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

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

    // The pointer's state over this control, set by whoever drives the pointer: whether it
    // is over the control, and whether a press that began on it is held.
    bool IsPointerInside() const { return m_pointerInside; }
    void SetPointerInside(bool inside) { m_pointerInside = inside; }
    bool IsPointerDown() const { return m_pointerDown; }
    void SetPointerDown(bool down) { m_pointerDown = down; }

    // Disabled when not interactable; else pressed while the pointer is down on it and
    // inside; else selected while it is the current selection; else highlighted while the
    // pointer is over it; else normal.
    SelectionState CurrentSelectionState() const;
    // The colour set's colour of a state times its multiplier, each channel at most 1.
    Color StateColor(SelectionState state) const;
    // The colour shown at real time `now` (seconds): when the state's colour changes, the
    // shown colour fades from what it showed then to the new one over the set's fade
    // duration. The first call shows the state's colour at once.
    Color DisplayedColor(double now);

private:
    ColorBlock m_colors;
    bool m_interactable = true;
    bool m_pointerInside = false;
    bool m_pointerDown = false;
    bool m_shown = false;  // DisplayedColor was called
    Color m_fadeFrom, m_fadeTo;
    double m_fadeStart = 0;
};

} // namespace Engine

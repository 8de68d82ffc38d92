#pragma once

#include <string>

#include "Engine/UI/Selectable.h"

namespace Engine {

// A text input field. Its text is UTF-16 and every position (caret, selection anchor and
// focus) counts 16-bit code units. Positions always lie within the text: setting the text
// pulls them back to its new length, and setting a position clamps it.
class InputField : public Selectable {
public:
    const std::u16string& Text() const { return m_text; }
    void SetText(std::u16string text);

    // The caret is the selection's focus, the end that moves.
    int CaretPosition() const { return m_focus; }
    // Moves the caret and collapses the selection onto it.
    void SetCaretPosition(int position);
    int SelectionAnchorPosition() const { return m_anchor; }
    void SetSelectionAnchorPosition(int position) { m_anchor = Clamp(position); }
    int SelectionFocusPosition() const { return m_focus; }
    void SetSelectionFocusPosition(int position) { m_focus = Clamp(position); }

    // Focus: the field is being typed into. Activating an inactive or non-interactable
    // field does nothing.
    bool IsFocused() const { return m_focused; }
    void ActivateInputField();
    // Ends focus; with ResetOnDeactivation the caret goes to 0 and the selection collapses.
    void DeactivateInputField();

    bool ResetOnDeactivation() const { return m_resetOnDeactivation; }
    void SetResetOnDeactivation(bool reset) { m_resetOnDeactivation = reset; }
    // Caret blinks per second.
    float CaretBlinkRate() const { return m_caretBlinkRate; }
    void SetCaretBlinkRate(float rate) { m_caretBlinkRate = rate; }

    // Selecting a field activates it; moving the selection away deactivates it.
    void OnSelect() override { ActivateInputField(); }
    void OnDeselect() override { DeactivateInputField(); }
    void OnDisable() override { DeactivateInputField(); }

private:
    int Clamp(int position) const;

    std::u16string m_text;
    int m_anchor = 0;
    int m_focus = 0;
    bool m_focused = false;
    bool m_resetOnDeactivation = true;
    float m_caretBlinkRate = 0.85f;
};

} // namespace Engine

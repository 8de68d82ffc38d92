/*
 * Keeps both selection ends inside the text and tracks whether the field has focus.
 */
#include "Engine/UI/InputField.h"

#include <algorithm>

namespace Engine {

int InputField::Clamp(int position) const {
    // The text's length is itself a valid position, after the last unit.
    return std::clamp(position, 0, static_cast<int>(m_text.size()));
}

void InputField::SetText(std::u16string text) {
    m_text = std::move(text);
    m_anchor = Clamp(m_anchor);
    m_focus = Clamp(m_focus);
}

void InputField::SetCaretPosition(int position) { m_anchor = m_focus = Clamp(position); }

void InputField::ActivateInputField() {
    if (IsInteractable())
        m_focused = true;
}

void InputField::DeactivateInputField() {
    // Makes a repeated call harmless: positions set while unfocused are not reset.
    if (!m_focused)
        return;
    m_focused = false;
    if (m_resetOnDeactivation)
        m_anchor = m_focus = 0;
}

} // namespace Engine

/*
 * Passes a click to the registered handlers only while the button is interactable.
 */
#include "Engine/UI/Button.h"

namespace Engine {

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable())
        m_onClick.Invoke();
}

} // namespace Engine

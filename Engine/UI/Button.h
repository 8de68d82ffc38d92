#pragma once

#include "Engine/Core/Event.h"
#include "Engine/UI/PointerEvents.h"
#include "Engine/UI/Selectable.h"

namespace Engine {

// A selectable that runs its click handlers when clicked while interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    Event<>& OnClick() { return m_onClick; }

    void OnPointerClick(const PointerEventData& eventData) override;

private:
    Event<> m_onClick;
};

} // namespace Engine

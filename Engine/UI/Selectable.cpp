/*
 * Hands selection to the current event system, without checking here whether the control is
 * interactable.
 */
#include "Engine/UI/Selectable.h"

#include <stdexcept>

#include "Engine/UI/EventSystem.h"

namespace Engine {

void Selectable::Select() {
    EventSystem* events = EventSystem::Current();
    if (!events)
        throw std::runtime_error("Selectable::Select(): the scene has no event system");
    events->SetSelectedGameObject(&GetSceneObject());
}

} // namespace Engine

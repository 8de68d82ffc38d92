/*
 * Polls the toggle action each frame and passes its firing to the menu controller; a missing
 * action or controller means nothing happens.
 */
#include "Assets/Scripts/VRMenuInputListener.h"

namespace Viewer {

void VRMenuInputListener::Start() {
    if (Engine::InputAction* action = toggleMenuAction.action())
        action->Enable();
}

void VRMenuInputListener::Update() {
    Engine::InputAction* action = toggleMenuAction.action();
    if (action && action->WasPerformedThisFrame() && targetMenuController)
        targetMenuController->ToggleMenuVisibility();
}

} // namespace Viewer

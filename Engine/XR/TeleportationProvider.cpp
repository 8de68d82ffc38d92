/*
 * Moves the rig by position alone, leaving its rotation, then empties the request slot.
 */
#include "Engine/XR/TeleportationProvider.h"

namespace Engine {

void TeleportationProvider::Update() {
    if (!m_pending)
        return;
    SceneObject& target = rig ? *rig : GetSceneObject();
    target.GetTransform().SetPosition(m_pending->destinationPosition);
    m_pending.reset();
}

} // namespace Engine

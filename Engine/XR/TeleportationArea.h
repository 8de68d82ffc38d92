#pragma once

#include "Engine/Core/Ref.h"
#include "Engine/Scene/Collider.h"
#include "Engine/Scene/Component.h"
#include "Engine/XR/InteractionLayerMask.h"
#include "Engine/XR/TeleportationProvider.h"

namespace Engine {

// A surface the user can teleport onto: the colliders of its object, the interaction layers
// it answers on, and the provider that carries out the move.
class TeleportationArea : public Component {
public:
    // None: the first provider a scene-wide search finds when a teleport is asked for.
    Ref<TeleportationProvider> teleportationProvider;
    InteractionLayerMask interactionLayers = InteractionLayerMask::GetMask({"Default"});

    // The nearest hit of the ray on this area's colliders.
    bool Raycast(const Ray& ray, RaycastHit& hit) const;
    // Queues a move of the rig to the hit point; false when there is no provider.
    bool RequestTeleport(const RaycastHit& hit);

    // What an interactor ray does: among the active areas whose layers overlap
    // interactorLayers, the nearest one hit gets the teleport request. Returns it, or none.
    static TeleportationArea* TeleportAlongRay(const Ray& ray, InteractionLayerMask interactorLayers);
};

} // namespace Engine

/*
 * Picks the nearest area an interactor's ray hits and queues a teleport to that point.
 * TeleportAlongRay compares areas, Raycast compares the colliders within one area, and
 * RequestTeleport passes the winner's hit to a provider.
 */
#include "Engine/XR/TeleportationArea.h"

#include "Engine/Scene/World.h"

namespace Engine {

bool TeleportationArea::Raycast(const Ray& ray, RaycastHit& hit) const {
    bool found = false;
    for (Collider* collider : GetSceneObject().GetComponents<Collider>()) {
        RaycastHit candidate;
        // The first hit is taken whatever its distance, and hit is written only on success, so a
        // miss leaves the caller's value alone.
        if (collider->Raycast(ray, candidate) && (!found || candidate.distance < hit.distance)) {
            hit = candidate;
            found = true;
        }
    }
    return found;
}

bool TeleportationArea::RequestTeleport(const RaycastHit& hit) {
    TeleportationProvider* provider = teleportationProvider.Get();
    // The provider found is not stored, so the search runs again on the next request.
    if (!provider)
        provider = World::Current().FindFirstObjectByType<TeleportationProvider>();
    if (!provider)
        return false;
    provider->QueueTeleportRequest({hit.point});
    return true;
}

TeleportationArea* TeleportationArea::TeleportAlongRay(const Ray& ray, InteractionLayerMask interactorLayers) {
    TeleportationArea* nearest = nullptr;
    RaycastHit nearestHit;
    for (TeleportationArea* area : World::Current().FindObjectsByType<TeleportationArea>()) {
        // Areas skipped here do not block the ray; one behind them can still be chosen.
        if (!area->IsActiveAndEnabled() || !area->interactionLayers.Overlaps(interactorLayers))
            continue;
        RaycastHit hit;
        if (area->Raycast(ray, hit) && (!nearest || hit.distance < nearestHit.distance)) {
            nearest = area;
            nearestHit = hit;
        }
    }
    // When the nearest area has no provider the result is none; areas further along the ray are
    // not tried.
    if (nearest && nearest->RequestTeleport(nearestHit))
        return nearest;
    return nullptr;
}

} // namespace Engine

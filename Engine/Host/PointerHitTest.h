#pragma once

#include <optional>

#include "Engine/Scene/Collider.h"
#include "Engine/UI/CanvasLayout.h"
#include "Engine/XR/InteractionLayerMask.h"

namespace Engine {

class SceneObject;
class TeleportationArea;

// What a pointer ray points at: a shown UI rectangle or a teleportation area's collider.
struct PointerHit {
    Vector3 point;
    float distance = 0;
    SceneObject* object = nullptr; // the UI object, or the teleportation area's object
    // A UI hit: the rectangle as drawn, and the hit in the rectangle's own space.
    std::optional<UIRect> rect;
    Vector2 localPoint;
    // A teleport hit.
    TeleportationArea* teleportArea = nullptr;
    RaycastHit colliderHit;

    bool IsUI() const { return rect.has_value(); }
};

// The nearest target along the ray (its direction a unit vector) within maxDistance: every
// shown UI rectangle (either side) and the colliders of the active teleportation areas whose
// layers overlap teleportLayers. Rectangles in one plane (a label on its button) go to the
// one drawn last, which lies on top.
std::optional<PointerHit> PointerRaycast(const Ray& ray, float maxDistance, InteractionLayerMask teleportLayers);

} // namespace Engine

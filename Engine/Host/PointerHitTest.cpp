#include "Engine/Host/PointerHitTest.h"

#include "Engine/Scene/World.h"
#include "Engine/UI/Canvas.h"
#include "Engine/XR/TeleportationArea.h"

namespace Engine {

namespace {
// Rectangles closer together than this along the ray count as one plane.
constexpr float kSamePlane = 1e-4f;
} // namespace

std::optional<PointerHit> PointerRaycast(const Ray& ray, float maxDistance, InteractionLayerMask teleportLayers) {
    std::optional<PointerHit> best;
    // Kept from call to call: a steady aim allocates nothing.
    thread_local std::vector<Canvas*> canvases;
    thread_local std::vector<UIRect> rects;
    thread_local std::vector<TeleportationArea*> areas;
    Canvas::RootCanvases(canvases);
    rects.clear();
    for (Canvas* canvas : canvases)
        CanvasLayout::AppendShownRects(*canvas, rects);
    // In drawing order, so of coplanar rectangles the one on top wins.
    for (const UIRect& rect : rects) {
        const std::optional<UIRect::Hit> hit = rect.Raycast(ray.origin, ray.direction);
        if (!hit || hit->distance > maxDistance || (best && hit->distance > best->distance + kSamePlane))
            continue;
        best = PointerHit{};
        best->distance = hit->distance;
        best->point = ray.origin + ray.direction * hit->distance;
        best->object = rect.object;
        best->rect = rect;
        best->localPoint = hit->localPoint;
    }
    World::Current().FindObjectsByType(areas);
    for (TeleportationArea* area : areas) {
        if (!area->IsActiveAndEnabled() || !area->interactionLayers.Overlaps(teleportLayers))
            continue;
        RaycastHit hit;
        if (!area->Raycast(ray, hit) || hit.distance > maxDistance || (best && hit.distance >= best->distance))
            continue;
        best = PointerHit{};
        best->distance = hit.distance;
        best->point = hit.point;
        best->object = &area->GetSceneObject();
        best->teleportArea = area;
        best->colliderHit = hit;
    }
    return best;
}

} // namespace Engine

/*
 * Casts a world-space ray against a box by moving the ray into the box's local space, clipping it
 * there against one pair of faces per axis, and mapping the entry point back so that the distance
 * is in world units.
 */
#include "Engine/Scene/Collider.h"

#include <algorithm>
#include <cmath>

#include "Engine/Scene/SceneObject.h"

namespace Engine {

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    if (!IsActiveAndEnabled())
        return false;
    const Transform& transform = GetTransform();
    const Matrix4x4 worldToLocal = transform.WorldToLocalMatrix();
    const Vector3 origin = worldToLocal.MultiplyPoint3x4(ray.origin);
    const Vector3 direction = worldToLocal.MultiplyVector(ray.direction);
    const Vector3 lo = center - size * 0.5f;
    const Vector3 hi = center + size * 0.5f;

    // Slabs in local space; t is measured along the local direction, which maps back to the
    // same world point.
    float tEnter = 0;
    float tExit = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to a pair of faces never crosses them, so it misses unless it starts
        // between them; skipping the axis also avoids dividing by nearly zero.
        if (std::fabs(direction[axis]) < 1e-12f) {
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis])
                return false;
            continue;
        }
        float t0 = (lo[axis] - origin[axis]) / direction[axis];
        float t1 = (hi[axis] - origin[axis]) / direction[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        // tEnter starts at 0, so a box behind the ray is missed and a ray starting inside hits at
        // its origin.
        tEnter = std::max(tEnter, t0);
        tExit = std::min(tExit, t1);
        // Equal values still hit: for a flat box at height 0, a ray going straight down from
        // height 5 gives 5 for both.
        if (tEnter > tExit)
            return false;
    }
    const Vector3 point = transform.TransformPoint(origin + direction * tEnter);
    const float distance = Vector3::Distance(ray.origin, point);
    if (distance > maxDistance)
        return false;
    hit.point = point;
    hit.distance = distance;
    hit.collider = const_cast<Collider*>(this);
    return true;
}

} // namespace Engine

#pragma once

#include <limits>

#include "Engine/Math/Vector3.h"
#include "Engine/Scene/Component.h"

namespace Engine {

class Collider;

// A half-line from origin along a unit direction, in world space.
struct Ray {
    Vector3 origin;
    Vector3 direction;
};

struct RaycastHit {
    Vector3 point;
    float distance = 0;
    Collider* collider = nullptr;
};

// A box in its object's local space (centre and size; a size of 0 on an axis makes a flat
// rectangle, as the plane primitive's). It only answers ray casts; nothing is simulated.
class Collider : public Component {
public:
    Vector3 center;
    Vector3 size = Vector3::One();

    // The nearest point where the ray enters the box (its origin when inside), within
    // maxDistance; false when disabled, inactive or missed.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity()) const;
};

} // namespace Engine

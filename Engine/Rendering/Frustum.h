#pragma once

#include <cmath>

#include "Engine/Math/Bounds.h"
#include "Engine/Math/Matrix4x4.h"
#include "Engine/Math/Vector4.h"

namespace Engine {

// The six planes of a view-projection's clip volume (-w <= x, y <= w, 0 <= z <= w), facing in.
struct Frustum {
    Vector4 planes[6];

    static Frustum FromViewProjection(const Matrix4x4& m) {
        auto row = [&](int r) { return Vector4(m(r, 0), m(r, 1), m(r, 2), m(r, 3)); };
        auto plus = [](Vector4 a, Vector4 b) { return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); };
        auto minus = [](Vector4 a, Vector4 b) { return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); };
        const Vector4 x = row(0), y = row(1), z = row(2), w = row(3);
        return Frustum{{plus(w, x), minus(w, x), plus(w, y), minus(w, y), z, minus(w, z)}};
    }

    // False only when the box lies wholly outside one plane (conservative near the corners).
    bool Intersects(const Bounds& b) const {
        for (const Vector4& p : planes) {
            const float centre = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
            const float reach = std::abs(p.x) * b.extents.x + std::abs(p.y) * b.extents.y + std::abs(p.z) * b.extents.z;
            if (centre + reach < 0)
                return false;
        }
        return true;
    }
};

} // namespace Engine

#pragma once

#include "Engine/Math/Vector3.h"

namespace Engine {

// Axis-aligned box held as centre and half sizes.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(Vector3 c, Vector3 e) : center(c), extents(e) {}

    constexpr Vector3 Min() const { return center - extents; }
    constexpr Vector3 Max() const { return center + extents; }
    constexpr Vector3 Size() const { return extents * 2.0f; }

    // Widens the box to hold p, keeping the centre/extents form between steps.
    constexpr void Encapsulate(Vector3 p) {
        Vector3 lo = Min(), hi = Max();
        for (int i = 0; i < 3; ++i) {
            lo[i] = lo[i] < p[i] ? lo[i] : p[i];
            hi[i] = hi[i] > p[i] ? hi[i] : p[i];
        }
        extents = (hi - lo) * 0.5f;
        center = lo + extents;
    }

    constexpr bool operator==(const Bounds&) const = default;
};

} // namespace Engine

#pragma once

#include "Engine/Math/Vector3.h"

namespace Engine {

class Transform;

// The head tracking's stand-in: turns and moves the head (the main camera's object) inside
// its rig; the rig itself moves only by teleport. Rotations keep the head upright.
class DesktopHead {
public:
    // Walking pace, for a room-scale scene.
    static constexpr float kMetresPerSecond = 1.2f;
    static constexpr float kDegreesPerPixel = 0.2f;
    static constexpr float kMaxPitchDegrees = 85.0f;

    // A drag by (dx, dy) window pixels: right turns right, down looks down.
    static void Turn(Transform& head, float dxPixels, float dyPixels);
    // Moves along the head's horizontal forward (z) and right (x) and the world's up (y);
    // direction components are -1, 0 or 1 (diagonals go no faster).
    static void Move(Transform& head, Vector3 direction, float seconds);
    // Turns the head to face a world point; a point at the head changes nothing.
    static void LookAt(Transform& head, Vector3 worldPoint);
};

} // namespace Engine

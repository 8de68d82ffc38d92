/*
 * Steers an upright head from mouse drags and movement input. Turn and Move keep no angles of
 * their own: each derives yaw and pitch from the head's forward vector, so any roll is dropped by
 * Turn.
 */
#include "Engine/Host/DesktopHead.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Engine/Math/Quaternion.h"
#include "Engine/Scene/Transform.h"

namespace Engine {

namespace {
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

// Heading and pitch of a view direction: yaw about world up from +z, pitch down positive.
void YawPitch(Vector3 forward, float& yaw, float& pitch) {
    yaw = std::atan2(forward.x, forward.z) * kDegrees;
    // Rounding can push y just past 1, where asin gives NaN.
    pitch = -std::asin(std::clamp(forward.y, -1.0f, 1.0f)) * kDegrees;
}
} // namespace

void DesktopHead::Turn(Transform& head, float dxPixels, float dyPixels) {
    float yaw = 0, pitch = 0;
    YawPitch(head.Forward(), yaw, pitch);
    yaw += dxPixels * kDegreesPerPixel;
    // From pitch 80, a drag of 50 pixels adds 10 and stops at 85, short of vertical, where yaw
    // would be undefined.
    pitch = std::clamp(pitch + dyPixels * kDegreesPerPixel, -kMaxPitchDegrees, kMaxPitchDegrees);
    head.SetRotation(Quaternion::Euler(pitch, yaw, 0));
}

void DesktopHead::Move(Transform& head, Vector3 direction, float seconds) {
    float yaw = 0, pitch = 0;
    YawPitch(head.Forward(), yaw, pitch);
    const Quaternion heading = Quaternion::Euler(0, yaw, 0);
    Vector3 step = heading * Vector3{direction.x, 0, direction.z} + Vector3::Up() * direction.y;
    // No input gives no direction to normalize.
    if (step.Magnitude() < 1e-6f)
        return;
    head.SetPosition(head.Position() + step.Normalized() * (kMetresPerSecond * seconds));
}

void DesktopHead::LookAt(Transform& head, Vector3 worldPoint) {
    const Vector3 toward = worldPoint - head.Position();
    if (toward.Magnitude() < 1e-6f)
        return;
    head.SetRotation(Quaternion::LookRotation(toward));
}

} // namespace Engine

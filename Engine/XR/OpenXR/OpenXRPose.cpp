/*
 * Converts OpenXR poses and fields of view into the engine's poses and matrices.
 */
#include "Engine/XR/OpenXR/OpenXRPose.h"

#include <cmath>

namespace Engine {

// Position (1, 2, -3), three units ahead in OpenXR, becomes (1, 2, 3).
TrackedPose TrackedPose::FromOpenXR(float qx, float qy, float qz, float qw, float px, float py, float pz) {
    return {Vector3(px, py, -pz), Quaternion(-qx, -qy, qz, qw).Normalized()};
}

TrackedPose TrackedPose::In(const Matrix4x4& parentToWorld, const Quaternion& parentRotation) const {
    return {parentToWorld.MultiplyPoint3x4(position), (parentRotation * rotation).Normalized()};
}

// The inverse brings the world into the eye's +Z-forward space, then the scale flips z: a point 2
// units ahead ends at z = -2.
Matrix4x4 TrackedPose::WorldToView() const {
    return Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(position, rotation, Vector3::One()).Inverse();
}

Matrix4x4 ProjectionFromFov(float angleLeft, float angleRight, float angleUp, float angleDown, float nearPlane,
                            float farPlane) {
    // Tangents turn angles into frustum edges at distance 1, so 45 degrees gives 1. Down is passed
    // before up here.
    return Matrix4x4::PerspectiveOffCenter(std::tan(angleLeft), std::tan(angleRight), std::tan(angleDown),
                                           std::tan(angleUp), nearPlane, farPlane);
}

} // namespace Engine

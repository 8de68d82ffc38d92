#pragma once

#include "Engine/Math/Matrix4x4.h"
#include "Engine/Math/Quaternion.h"
#include "Engine/Math/Vector3.h"

namespace Engine {

// OpenXR's spaces are right-handed (+X right, +Y up, -Z forward); the engine's are left-handed
// (+Z forward). A pose crosses over by mirroring z: the position's z changes sign, and so do
// the quaternion's x and y. An eye's view space is then the same in both (looking down -Z),
// so a field of view carries over as it stands.
struct TrackedPose {
    Vector3 position;
    Quaternion rotation;

    // From an OpenXR pose: orientation (x, y, z, w) and position.
    static TrackedPose FromOpenXR(float qx, float qy, float qz, float qw, float px, float py, float pz);
    // This pose put under a parent (the rig): parent * pose.
    TrackedPose In(const Matrix4x4& parentToWorld, const Quaternion& parentRotation) const;

    // World to view for an eye at this pose, in the camera's convention.
    Matrix4x4 WorldToView() const;
};

// The projection of an OpenXR field of view (angles in radians; left and down negative).
Matrix4x4 ProjectionFromFov(float angleLeft, float angleRight, float angleUp, float angleDown, float nearPlane,
                            float farPlane);

} // namespace Engine

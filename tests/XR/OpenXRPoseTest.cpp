// Poses and fields of view from OpenXR's right-handed spaces into the engine's left-handed
// ones: a point must land where the headset would show it.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Engine/Math/Vector4.h"
#include "Engine/XR/OpenXR/OpenXRPose.h"

using namespace Engine;

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

// Where a world point lands in normalised device coordinates.
Vector3 Project(const Matrix4x4& projection, const Matrix4x4& view, Vector3 world) {
    return (projection * view).MultiplyPoint(world);
}

// OpenXR quaternion of a turn by `degrees` about an axis (right-handed).
TrackedPose FromAxisAngle(Vector3 axis, float degrees, Vector3 position) {
    const float h = degrees * k_pi / 360.0f;
    return TrackedPose::FromOpenXR(axis.x * std::sin(h), axis.y * std::sin(h), axis.z * std::sin(h), std::cos(h),
                                   position.x, position.y, position.z);
}

} // namespace

TEST(OpenXRPoseTest, PosesCrossOverWithZMirrored) {
    struct Case {
        const char* name;
        TrackedPose pose;
        Vector3 position;  // expected, engine
        Vector3 forward;   // expected, engine (the pose's +Z)
    };
    const Case cases[] = {
        {"identity looks along engine +Z", FromAxisAngle({0, 1, 0}, 0, {0.2f, 1.6f, -0.5f}), {0.2f, 1.6f, 0.5f},
         {0, 0, 1}},
        // OpenXR: a positive turn about +Y turns the view (-Z) toward -X, to the left.
        {"turned left", FromAxisAngle({0, 1, 0}, 90, {0, 1.6f, 0}), {0, 1.6f, 0}, {-1, 0, 0}},
        // A positive turn about +X tips the view (-Z) up toward +Y.
        {"looking up", FromAxisAngle({1, 0, 0}, 90, {0, 0, 0}), {0, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.pose.position.x, c.position.x, 1e-6f);
        EXPECT_NEAR(c.pose.position.y, c.position.y, 1e-6f);
        EXPECT_NEAR(c.pose.position.z, c.position.z, 1e-6f);
        const Vector3 forward = c.pose.rotation * Vector3::Forward();
        EXPECT_NEAR(forward.x, c.forward.x, 1e-5f);
        EXPECT_NEAR(forward.y, c.forward.y, 1e-5f);
        EXPECT_NEAR(forward.z, c.forward.z, 1e-5f);
    }
}

TEST(OpenXRPoseTest, AnEyeSeesWhatItsFieldOfViewFrames) {
    // An asymmetric eye: wider to the nose side (right, for the left eye) than outward.
    const float left = -50 * k_pi / 180, right = 40 * k_pi / 180, up = 45 * k_pi / 180, down = -35 * k_pi / 180;
    const Matrix4x4 projection = ProjectionFromFov(left, right, up, down, 0.1f, 100.0f);
    const TrackedPose eye = TrackedPose::FromOpenXR(0, 0, 0, 1, -0.03f, 1.6f, 0);
    const Matrix4x4 view = eye.WorldToView();
    const float d = 2;  // metres ahead, along engine +Z
    struct Case {
        const char* name;
        Vector3 world;
        float x, y;  // expected NDC
    };
    const Case cases[] = {
        {"left edge", {-0.03f + d * std::tan(left), 1.6f, d}, -1, 0.0f},
        {"right edge", {-0.03f + d * std::tan(right), 1.6f, d}, 1, 0.0f},
        {"top edge", {-0.03f, 1.6f + d * std::tan(up), d}, 0.0f, 1},
        {"bottom edge", {-0.03f, 1.6f + d * std::tan(down), d}, 0.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 ndc = Project(projection, view, c.world);
        if (c.x != 0.0f) {
            EXPECT_NEAR(ndc.x, c.x, 1e-4f);
        } else {
            EXPECT_NEAR(ndc.y, c.y, 1e-4f);
        }
        EXPECT_GT(ndc.z, 0.0f);
        EXPECT_LT(ndc.z, 1.0f);
    }
    // Behind the eye: w is negative, so it is clipped.
    const Vector4 behind = (projection * view) * Vector4(-0.03f, 1.6f, -1.0f, 1.0f);
    EXPECT_LT(behind.w, 0.0f);
}

TEST(OpenXRPoseTest, AnEyeUnderAMovedRigSeesFromTheRigsFrame) {
    // The rig teleported 3 m along +X and turned to face +X: the eye's pose goes with it.
    const Quaternion rigRotation = Quaternion::Euler({0, 90, 0});
    const Matrix4x4 rig = Matrix4x4::TRS({3, 0, 0}, rigRotation, Vector3::One());
    const TrackedPose eye = TrackedPose::FromOpenXR(0, 0, 0, 1, 0, 1.6f, 0).In(rig, rigRotation);
    EXPECT_NEAR(eye.position.x, 3, 1e-5f);
    EXPECT_NEAR(eye.position.y, 1.6f, 1e-5f);
    const Vector3 forward = eye.rotation * Vector3::Forward();
    EXPECT_NEAR(forward.x, 1, 1e-5f);
    // A point 2 m ahead of the turned rig lands in the middle of the view, in front.
    const Matrix4x4 projection = ProjectionFromFov(-0.8f, 0.8f, 0.8f, -0.8f, 0.1f, 100.0f);
    const Vector3 ndc = Project(projection, eye.WorldToView(), {5, 1.6f, 0});
    EXPECT_NEAR(ndc.x, 0, 1e-5f);
    EXPECT_NEAR(ndc.y, 0, 1e-5f);
}

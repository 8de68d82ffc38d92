/*
 * Checks the conventions of the math types: rotation order and handedness, angle ranges, matrix
 * layout, the form of bounds, and how transforms combine along a parent chain. Most tests apply an
 * operation to simple axes or round trip a value, then compare within a small tolerance. The
 * transform test also needs a World, because its transforms belong to scene objects.
 */
#include <gtest/gtest.h>

#include "Engine/Math/Bounds.h"
#include "Engine/Math/Matrix4x4.h"
#include "Engine/Math/Quaternion.h"
#include "Engine/Scene/World.h"

using namespace Engine;

namespace {
// The tolerance can be set to 0 where the expected values are exact in float.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Math, EulerAppliesZThenXThenY) {
    // Z turns +X to +Y; X then turns +Y to +Z; Y then turns +Z to +X.
    const Quaternion q = Quaternion::Euler(90, 90, 90);
    // The order matters for this input: applying X, then Y, then Z would leave +X on the X axis
    // first and then turn it to -Z.
    ExpectNear(q * Vector3::Right(), Vector3::Right());
    // Each axis alone, left-handed: +90 about Y takes forward to right.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    // A positive X angle pitches downwards, so 90 degrees takes forward to straight down.
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), -Vector3::Up());
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
}

TEST(Math, EulerAnglesRoundTripInZeroTo360) {
    const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 200, 5}, {0, 0, 180}, {45, 270, 90}};
    for (Vector3 e : cases) {
        const Quaternion q = Quaternion::Euler(e);
        const Vector3 back = q.EulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Compare the rotations and not the angles, since different Euler triples can describe the
        // same rotation. The loop above separately holds each returned angle to the range from 0
        // up to but not including 360, so -10 has to come back as 350.
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(back), q), 1e-2f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Math, LookRotationPointsForwardWithWorldUp) {
    const Vector3 dir = Vector3(1, 0, 1).Normalized();
    const Quaternion q = Quaternion::LookRotation(dir);
    ExpectNear(q * Vector3::Forward(), dir);
    // The direction is horizontal, so nothing tilts the up axis and its y component stays at 1.
    EXPECT_NEAR((q * Vector3::Up()).y, 1.0f, 1e-5f);
    // Looking straight up has no horizontal reference; forward must still be honoured.
    ExpectNear(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up());
}

TEST(Math, TrsInverseAndColumnMajorLayout) {
    const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
    // In column-major order the fourth column starts at index 3 * 4 = 12, so the translation
    // occupies elements 12 to 14.
    EXPECT_EQ(m.m[12], 1.0f);
    EXPECT_EQ(m.m[13], 2.0f);
    EXPECT_EQ(m.m[14], 3.0f);
    const Matrix4x4 id = m * m.Inverse();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(id.m[i], Matrix4x4::Identity().m[i], 1e-5f);
    const Vector3 p{0.5f, -1, 2};
    ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
}

TEST(Math, BoundsEncapsulateKeepsCentreExtentsForm) {
    Bounds b({0, 0, 0}, {0, 0, 0});
    // Growing from a point at the origin gives min (0, -4, 0) and max (2, 0, 1). The centre is
    // their midpoint (1, -2, 0.5), and the extents are half the size, (1, 2, 0.5). These values
    // are exact in float, which permits a tolerance of 0.
    b.Encapsulate({2, -4, 1});
    ExpectNear(b.center, {1, -2, 0.5f}, 0);
    ExpectNear(b.extents, {1, 2, 0.5f}, 0);
    b.Encapsulate({1, -1, 0}); // inside: unchanged
    ExpectNear(b.Min(), {0, -4, 0}, 0);
    ExpectNear(b.Max(), {2, 0, 1}, 0);
}

TEST(Transform, WorldPoseComposesThroughParents) {
    World world;
    Ref<SceneObject> parent = SceneObject::Create("parent");
    Ref<SceneObject> child = SceneObject::Create("child", &parent->GetTransform());
    Transform& p = parent->GetTransform();
    Transform& c = child->GetTransform();
    p.SetLocalPosition({0, 1, 0});
    p.SetLocalRotation(Quaternion::Euler(0, 90, 0));
    p.SetLocalScale({2, 2, 2});
    c.SetLocalPosition({0, 0, 1});
    // The child's local (0, 0, 1) is scaled to (0, 0, 2), turned by 90 degrees about Y to (2, 0,
    // 0), then moved by the parent's position to (2, 1, 0). Another order of these steps would
    // give a different point.
    ExpectNear(c.Position(), {2, 1, 0});
    ExpectNear(c.Forward(), Vector3::Right());
    ExpectNear(c.LossyScale(), {2, 2, 2});
    ExpectNear(c.InverseTransformPoint(c.Position()), {0, 0, 0});

    // Re-parenting to the root keeps the world pose.
    c.SetParent(nullptr);
    ExpectNear(c.Position(), {2, 1, 0});
    // With no parent left to supply the scale of 2, the child's local scale has to take it over to
    // keep the same world size.
    ExpectNear(c.LocalScale(), {2, 2, 2});
    EXPECT_EQ(p.ChildCount(), 0);
    // A transform cannot be its own parent, as that would make the chain endless; the call throws
    // instead.
    EXPECT_THROW(p.SetParent(&p), std::invalid_argument);
}

/*
 * Checks what a cutout hands to the shader: a matrix from renderer-local to cutout-local space and
 * a word holding shape, inversion and whether it is active. The tests place a renderer and a
 * cutout through their transforms, pass the renderer's local-to-world matrix to GetShaderData and
 * push known points through the result. The static list of registered cutouts is checked as
 * components and their objects are switched on, off and destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/Scene/World.h"
#include "Runtime/Cutouts/OrvexCutout.h"

using namespace Engine;
using Orvex::OrvexCutout;

namespace {
class CutoutTest : public ::testing::Test {
protected:
    // The local reference ends on return, so the pointer is good only until the object is
    // destroyed.
    OrvexCutout* MakeCutout(const char* name, Transform* parent = nullptr) {
        Ref<SceneObject> object = SceneObject::Create(name, parent);
        return object->AddComponent<OrvexCutout>().Get();
    }
    World world;
};

// Copies the record's floats into an engine matrix byte for byte. This works only while both use
// the same element order, so a transposed record shows up as misplaced points.
Vector3 Apply(const OrvexCutout::ShaderData& data, Vector3 p) {
    Matrix4x4 m;
    std::memcpy(m.m, data.matrix, sizeof m.m);
    return m.MultiplyPoint3x4(p);
}
} // namespace

TEST_F(CutoutTest, RecordMapsRendererLocalIntoCutoutLocal) {
    Ref<SceneObject> renderer = SceneObject::Create("renderer");
    renderer->GetTransform().SetLocalPosition({10, 0, 0});
    OrvexCutout* cutout = MakeCutout("cutout");
    Transform& t = cutout->GetTransform();
    t.SetLocalPosition({10, 2, 0});
    t.SetLocalScale({2, 2, 2});
    const auto data = cutout->GetShaderData(renderer->GetTransform().LocalToWorldMatrix());
    // Renderer-local (0, 2, 0) is the cutout's centre; (0, 4, 0) its surface along y.
    const Vector3 centre = Apply(data, {0, 2, 0});
    // The point lies 2 units above the centre, and the cutout's scale of 2 turns that into 1 in
    // its own space.
    const Vector3 surface = Apply(data, {0, 4, 0});
    EXPECT_NEAR(centre.Magnitude(), 0, 1e-6);
    EXPECT_NEAR(surface.y, 1, 1e-6);
    EXPECT_EQ(data.typeAndFlags, 0u);
}

TEST_F(CutoutTest, AMirroredRendererKeepsItsSidesInTheRecord) {
    // The viewer's placement of a capture: renderer-local (x, y, z) is world (x, 0.5 - y, 3 + z).
    Ref<SceneObject> renderer = SceneObject::Create("renderer");
    renderer->GetTransform().SetPosition({0, 0.5f, 3});
    renderer->GetTransform().SetRotation(Quaternion::Euler(0, 0, 180));
    // The mirror gives (-x, y, z) and the half turn then negates x and y, leaving (x, -y, z).
    // Adding the position gives the placement described above.
    renderer->GetTransform().SetLocalScale({-1, 1, 1});
    OrvexCutout* cutout = MakeCutout("cutout");
    cutout->GetTransform().SetLocalPosition({1, -0.5f, 3});
    cutout->GetTransform().SetLocalScale({2, 2, 2});
    const auto data = cutout->GetShaderData(renderer->GetTransform().LocalToWorldMatrix());
    struct Case { Vector3 local, inCutout; };
    // Third row traced: (1, 3, 0) is world (1, -2.5, 3), which is 2 below the cutout's centre at y
    // = -0.5; divided by the scale of 2 that is -1.
    const Case cases[] = {
        {{1, 1, 0}, {0, 0, 0}},      // the cutout's centre
        {{3, 1, 0}, {1, 0, 0}},      // the capture's right is the cutout's right
        {{1, 3, 0}, {0, -1, 0}},     // its down is down
        {{1, 1, 2}, {0, 0, 1}},      // its forward is forward
    };
    for (const Case& c : cases)
        EXPECT_NEAR((Apply(data, c.local) - c.inCutout).Magnitude(), 0, 1e-5f) << c.local.x << " " << c.local.y << " " << c.local.z;
}

TEST_F(CutoutTest, TypeAndFlagsCarryShapeAndInversion) {
    OrvexCutout* cutout = MakeCutout("cutout");
    const Matrix4x4 id = Matrix4x4::Identity();
    struct Case { OrvexCutout::Type type; bool invert; uint32_t expected; };
    // The shape is the low part of the word and inversion adds 256, so an inverted box is 256 + 1
    // = 257.
    const Case cases[] = {
        {OrvexCutout::Type::Ellipsoid, false, 0},
        {OrvexCutout::Type::Box, false, 1},
        {OrvexCutout::Type::Ellipsoid, true, 256},
        {OrvexCutout::Type::Box, true, 257},
    };
    for (const Case& c : cases) {
        cutout->m_Type = c.type;
        cutout->m_Invert = c.invert;
        EXPECT_EQ(cutout->GetShaderData(id).typeAndFlags, c.expected);
    }
}

TEST_F(CutoutTest, InactiveCutoutGivesZeroMatrixAndAllOnes) {
    OrvexCutout* cutout = MakeCutout("cutout");
    cutout->SetEnabled(false);
    const auto data = cutout->GetShaderData(Matrix4x4::Identity());
    // All ones cannot be mistaken for an active cutout, whose words are 0, 1, 256 or 257 for these
    // shapes and flags.
    EXPECT_EQ(data.typeAndFlags, 0xFFFFFFFFu);
    for (float v : data.matrix)
        EXPECT_EQ(v, 0.0f);
    // With the component on again, the inactive record can only come from the switched-off object:
    // either switch is enough.
    cutout->SetEnabled(true);
    cutout->GetSceneObject().SetActive(false);
    EXPECT_EQ(cutout->GetShaderData(Matrix4x4::Identity()).typeAndFlags, 0xFFFFFFFFu);
}

TEST_F(CutoutTest, RegistryFollowsEnableOrderWithoutDuplicates) {
    OrvexCutout* a = MakeCutout("a");
    OrvexCutout* b = MakeCutout("b");
    using List = std::vector<OrvexCutout*>;
    // Nothing registers the cutouts by hand; adding the component to an active object is enough to
    // list it.
    EXPECT_EQ(OrvexCutout::RegisteredCutouts(), (List{a, b}));
    a->SetEnabled(false);
    EXPECT_EQ(OrvexCutout::RegisteredCutouts(), (List{b}));
    a->SetEnabled(true); // re-enabling moves it to the end
    EXPECT_EQ(OrvexCutout::RegisteredCutouts(), (List{b, a}));
    a->OnEnable();       // already listed: not added twice
    EXPECT_EQ(OrvexCutout::RegisteredCutouts(), (List{b, a}));
    // The entry has to go with the object at once, or the list would hold a dangling pointer. b
    // must not be used after this.
    Object::DestroyImmediate(&b->GetSceneObject());
    EXPECT_EQ(OrvexCutout::RegisteredCutouts(), (List{a}));
    a->GetSceneObject().SetActive(false);
    EXPECT_TRUE(OrvexCutout::RegisteredCutouts().empty());
}

TEST_F(CutoutTest, MovingRendererWithChildCutoutKeepsTheRecord) {
    Ref<SceneObject> renderer = SceneObject::Create("renderer");
    OrvexCutout* cutout = MakeCutout("cutout", &renderer->GetTransform());
    cutout->GetTransform().SetLocalPosition({0, 1, 0});
    // The cutout is a child, so the renderer's pose is part of both world matrices and cancels out
    // in the record. Only rounding differs, hence the tolerance below.
    const auto before = cutout->GetShaderData(renderer->GetTransform().LocalToWorldMatrix());
    renderer->GetTransform().SetPosition({5, -3, 2});
    renderer->GetTransform().SetRotation(Quaternion::Euler(0, 40, 0));
    const auto after = cutout->GetShaderData(renderer->GetTransform().LocalToWorldMatrix());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(after.matrix[i], before.matrix[i], 1e-5f) << i;
    // Moving the cutout alone changes it.
    cutout->GetTransform().SetLocalPosition({0, 2, 0});
    EXPECT_FALSE(cutout->GetShaderData(renderer->GetTransform().LocalToWorldMatrix()) == after);
}

/*
 * Checks when a raw image destroys the texture it shows. An adopted texture belongs to the view
 * and is released with it or when replaced, while one passed to SetTexture() is only borrowed. The
 * Ref variables in the tests do not keep textures alive; they turn false once the object is
 * destroyed, which is how a release is observed.
 */
#include <gtest/gtest.h>

#include "Engine/Images/Texture2D.h"
#include "Engine/Scene/World.h"
#include "Engine/UI/RawImage.h"

using namespace Engine;

namespace {
class RawImageTest : public ::testing::Test {
protected:
    World world;
    Ref<SceneObject> panel = SceneObject::Create("Panel");

    RawImage& MakeView(Transform* parent) {
        Ref<SceneObject> object = SceneObject::Create("Thumbnail", parent);
        return *object->AddComponent<RawImage>();
    }
};
} // namespace

TEST_F(RawImageTest, HeldTextureGoesWithItsViewAndABorrowedOneStays) {
    RawImage& holder = MakeView(&panel->GetTransform());
    RawImage& borrower = MakeView(&panel->GetTransform());
    Ref<Texture2D> held = Object::Create<Texture2D>(2, 2);
    Ref<Texture2D> borrowed = Object::Create<Texture2D>(2, 2);
    holder.AdoptTexture(held);
    borrower.SetTexture(borrowed);
    EXPECT_EQ(holder.GetTexture(), held.Get());
    EXPECT_TRUE(holder.HoldsTexture());
    EXPECT_FALSE(borrower.HoldsTexture());

    Object::Destroy(panel.Get());
    // Destruction is deferred, so a world step has to pass before the references can be checked.
    world.Step(0.02);
    EXPECT_FALSE(held) << "the view was the texture's only holder";
    EXPECT_TRUE(borrowed);
}

TEST_F(RawImageTest, ViewThatNeverWokeStillReleasesItsTexture) {
    // Under an inactive parent the view never wakes, so releasing the texture cannot depend on it
    // having done so.
    panel->SetActive(false);
    RawImage& view = MakeView(&panel->GetTransform());
    Ref<Texture2D> texture = Object::Create<Texture2D>(2, 2);
    view.AdoptTexture(texture);

    Object::DestroyImmediate(panel.Get());
    world.Step(0.02);
    EXPECT_FALSE(texture);
}

TEST_F(RawImageTest, ReplacingAHeldTextureReleasesIt) {
    RawImage& view = MakeView(nullptr);
    Ref<Texture2D> first = Object::Create<Texture2D>(2, 2);
    Ref<Texture2D> second = Object::Create<Texture2D>(2, 2);
    view.AdoptTexture(first);
    // Adopting what is already held must not release it as if it were the old texture.
    view.AdoptTexture(first);
    world.Step(0.02);
    EXPECT_TRUE(first) << "taking the same texture again keeps it";

    view.SetTexture(second);
    world.Step(0.02);
    EXPECT_FALSE(first);
    EXPECT_EQ(view.GetTexture(), second.Get());

    Object::DestroyImmediate(&view.GetSceneObject());
    world.Step(0.02);
    EXPECT_TRUE(second) << "a borrowed texture outlives the view";
}

TEST_F(RawImageTest, DestroyedTextureCountsAsNone) {
    RawImage& view = MakeView(nullptr);
    EXPECT_EQ(view.GetColor(), Color::White());
    Ref<Texture2D> texture = Object::Create<Texture2D>(2, 2);
    view.AdoptTexture(texture);
    // The texture is destroyed behind the view's back; the view must then report none instead of a
    // dangling pointer.
    Object::DestroyImmediate(texture.Get());
    EXPECT_EQ(view.GetTexture(), nullptr);
    EXPECT_FALSE(view.HoldsTexture());
}

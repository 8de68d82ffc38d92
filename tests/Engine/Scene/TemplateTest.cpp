/*
 * Builds object trees from a template's builder function and checks what each call to
 * Instantiate() leaves in the world. The sample builder puts a probe on the root before the label
 * exists, so the probe's flag shows whether waking waits for the whole tree. Other tests cover an
 * inactive parent, a builder that throws halfway and a template without a builder.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Scene/Template.h"
#include "Engine/Scene/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Text.h"

using namespace Engine;

namespace {
// Records, when it wakes, whether the label below it already exists.
class LabelProbe : public Component {
public:
    void Awake() override { sawLabel = GetSceneObject().GetComponentInChildren<Text>(true) != nullptr; }
    bool sawLabel = false;
};

Template TileTemplate() {
    return Template("Tile", [](SceneObject& root) {
        // Added first on purpose: if components woke as they are added, the probe would find no
        // label and record false.
        root.AddComponent<LabelProbe>();
        root.AddComponent<Button>();
        root.GetTransform().SetLocalPosition({1, 2, 3});
        Ref<SceneObject> body = SceneObject::Create("Body", &root.GetTransform());
        Text::CreateLabelObject("Caption", body->GetTransform()).SetText("caption");
    });
}
} // namespace

TEST(Template, BuildsAFreshTreeUnderTheParentEachTime) {
    World world;
    Ref<SceneObject> parent = SceneObject::Create("Grid");
    // The offset makes local and world positions differ. The tile keeps its local (1, 2, 3) and so
    // stands at (11, 2, 3) in the world.
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    const Template tile = TileTemplate();

    Ref<SceneObject> first = tile.Instantiate(&parent->GetTransform());
    Ref<SceneObject> second = tile.Instantiate(&parent->GetTransform());

    ASSERT_TRUE(first && second);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(parent->GetTransform().ChildCount(), 2);
    EXPECT_EQ(first->GetTransform().Parent(), &parent->GetTransform());
    EXPECT_EQ(first->Name(), "Tile");
    EXPECT_EQ(first->GetTransform().LocalPosition(), Vector3(1, 2, 3)) << "the builder's local pose";
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_NE(first->GetComponent<Button>(), nullptr);
    Text* caption = first->GetComponentInChildren<Text>();
    ASSERT_NE(caption, nullptr);
    // Changing one tree and reading the other shows that each call runs the builder afresh.
    caption->SetText("changed");
    EXPECT_EQ(second->GetComponentInChildren<Text>()->GetText(), "caption") << "trees share nothing";
    EXPECT_TRUE(first->GetComponent<LabelProbe>()->sawLabel) << "components wake once the tree stands";
}

TEST(Template, UnderAnInactiveParentNothingWakes) {
    World world;
    Ref<SceneObject> parent = SceneObject::Create("Grid");
    parent->SetActive(false);
    Ref<SceneObject> tile = TileTemplate().Instantiate(&parent->GetTransform());
    EXPECT_TRUE(tile->ActiveSelf());
    EXPECT_FALSE(tile->ActiveInHierarchy());
    // Activating the parent is what wakes the tile, long after its tree was completed.
    parent->SetActive(true);
    EXPECT_TRUE(tile->GetComponent<LabelProbe>()->sawLabel);
}

TEST(Template, FailingBuilderLeavesNothingBehind) {
    World world;
    Ref<SceneObject> parent = SceneObject::Create("Grid");
    // Counted once the world and the parent exist, so any difference comes from the root, the
    // button and the "Half" child made by the builder.
    const size_t before = Object::LiveCount();
    const Template broken("Tile", [](SceneObject& root) {
        root.AddComponent<Button>();
        SceneObject::Create("Half", &root.GetTransform());
        throw std::runtime_error("no caption font");
    });
    EXPECT_THROW(
        {
            try {
                broken.Instantiate(&parent->GetTransform());
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "no caption font");
                // Rethrown so that the outer EXPECT_THROW still sees the exception after its
                // message was checked.
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(parent->GetTransform().ChildCount(), 0);
    // No world step runs in between, so the partial tree must be destroyed at once, not queued for
    // later.
    EXPECT_EQ(Object::LiveCount(), before);
}

TEST(Template, EmptyTemplateRefuses) {
    World world;
    const Template none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_FALSE(none);
    try {
        none.Instantiate();
        FAIL() << "an empty template instantiated";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Template::Instantiate(): the template is empty");
    }
}

/*
 * Sends clicks and selection changes through the event system and checks who is notified and what
 * ends up selected. A click starts at the object that was hit and finds its button further up the
 * hierarchy; selecting passes through the current event system, which notifies the old selection
 * before the new one. The text tests at the end cover the search for labels in a hierarchy and the
 * pose of a newly created label.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "Engine/Log/Log.h"
#include "Engine/Scene/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"

using namespace Engine;

namespace {
class SelectProbe : public Selectable {
public:
    void OnSelect() override { calls->push_back(GetSceneObject().Name() + ".select"); }
    void OnDeselect() override {
        calls->push_back(GetSceneObject().Name() + ".deselect");
        // Asks for the selection back in the middle of a change, which is the reentry the event
        // system has to refuse.
        if (reselectOnDeselect)
            Select();
    }
    // Has to be set before the probe is first selected or deselected, as the callbacks use it
    // without a null check.
    std::vector<std::string>* calls = nullptr;
    bool reselectOnDeselect = false;
};

class EventSystemTest : public ::testing::Test {
protected:
    // Declared first, so the world exists before any object is created and is destroyed after the
    // members below.
    World world;
    Ref<SceneObject> root = SceneObject::Create("Canvas");
    EventSystem& events = *root->AddComponent<EventSystem>();

    Button& MakeButton(const std::string& name, int& clicks) {
        Ref<SceneObject> object = SceneObject::Create(name, &root->GetTransform());
        Button& button = *object->AddComponent<Button>();
        // The counter is captured by reference and must stay alive for as long as the button may
        // be clicked.
        button.OnClick().AddListener([&clicks] { ++clicks; });
        return button;
    }
};
} // namespace

TEST_F(EventSystemTest, ClickOnALabelReachesItsButtonAndSelectsIt) {
    int clicks = 0;
    Button& button = MakeButton("Key", clicks);
    Text& label = Text::CreateLabelObject("PrimaryText", button.GetTransform());

    // The label has no click handler of its own, so the click has to climb to the parent button.
    events.PointerClick(label.GetSceneObject());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events.CurrentSelectedGameObject(), &button.GetSceneObject());
}

TEST_F(EventSystemTest, NonInteractableButtonNeitherClicksNorTakesTheSelection) {
    int first = 0, second = 0;
    Button& a = MakeButton("A", first);
    Button& b = MakeButton("B", second);
    // Selecting A first gives the later press on B something to clear.
    events.PointerClick(a.GetSceneObject());
    b.SetInteractable(false);
    events.PointerClick(b.GetSceneObject());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // A press on something that cannot be selected clears the selection.
    EXPECT_EQ(events.CurrentSelectedGameObject(), nullptr);

    b.GetSceneObject().SetActive(false);
    // An inactive object cannot be hit by a pointer, so passing one is treated as a caller's
    // error.
    EXPECT_THROW(events.PointerClick(b.GetSceneObject()), std::invalid_argument);
}

TEST_F(EventSystemTest, SelectionChangesNotifyInOrderAndRefuseReentry) {
    std::vector<std::string> calls;
    Ref<SceneObject> a = SceneObject::Create("a", &root->GetTransform());
    Ref<SceneObject> b = SceneObject::Create("b", &root->GetTransform());
    SelectProbe& pa = *a->AddComponent<SelectProbe>();
    SelectProbe& pb = *b->AddComponent<SelectProbe>();
    pa.calls = pb.calls = &calls;

    pa.Select();
    pb.Select();
    pb.Select();
    // The second pb.Select() adds nothing, because selecting what is already selected is no
    // change.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.select", "a.deselect", "b.select"}));

    // Reselecting from inside a notification is refused and logged; the change goes on.
    LogCapture log;
    // The error is expected, so it is kept off stderr. The switch is global and is turned back on
    // right after the call.
    Log::SetEchoToStderr(false);
    pb.reselectOnDeselect = true;
    // B is deselected and asks for the selection back; that request logs the single error, and A
    // still becomes selected.
    pa.Select();
    Log::SetEchoToStderr(true);
    EXPECT_EQ(events.CurrentSelectedGameObject(), a.Get());
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);

    Object::DestroyImmediate(a.Get());
    // Destroying the selected object must not leave the event system pointing at it.
    EXPECT_EQ(events.CurrentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, SelectWithoutEventSystemRaises) {
    Ref<SceneObject> object = SceneObject::Create("a", &root->GetTransform());
    Selectable& selectable = *object->AddComponent<Selectable>();
    EventSystem* second = root->AddComponent<EventSystem>().Get();
    // The event system enabled last is the current one, and disabling it hands the role back to
    // the earlier one.
    EXPECT_EQ(EventSystem::Current(), second);
    second->SetEnabled(false);
    EXPECT_EQ(EventSystem::Current(), &events);
    events.SetEnabled(false);
    EXPECT_EQ(EventSystem::Current(), nullptr);
    EXPECT_THROW(selectable.Select(), std::runtime_error);
}

TEST(TextTest, LabelsInHierarchyOrderSkippingInactiveBranches) {
    World world;
    Ref<SceneObject> key = SceneObject::Create("Key");
    Text& own = *key->AddComponent<Text>();
    Ref<SceneObject> a = SceneObject::Create("a", &key->GetTransform());
    Ref<SceneObject> a1 = SceneObject::Create("a1", &a->GetTransform());
    Ref<SceneObject> b = SceneObject::Create("b", &key->GetTransform());
    Ref<SceneObject> hidden = SceneObject::Create("hidden", &key->GetTransform());
    Ref<SceneObject> belowHidden = SceneObject::Create("belowHidden", &hidden->GetTransform());
    // The components are added in the order a1, b, a, so a result in creation order would fail the
    // comparison below.
    Text& ta1 = *a1->AddComponent<Text>();
    Text& tb = *b->AddComponent<Text>();
    Text& ta = *a->AddComponent<Text>();
    hidden->AddComponent<Text>();
    belowHidden->AddComponent<Text>();
    hidden->SetActive(false);

    // The search includes the starting object and visits a parent before its children.
    // "belowHidden" is active itself but is skipped along with its inactive parent.
    EXPECT_EQ(Text::FindInChildren(*key), (std::vector<Text*>{&own, &ta, &ta1, &tb}));
}

TEST(TextTest, CreatedLabelKeepsItsWorldPose) {
    World world;
    Ref<SceneObject> parent = SceneObject::Create("Key");
    parent->GetTransform().SetPosition({3, 4, 5});
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});

    Text& label = Text::CreateLabelObject("PrimaryText", parent->GetTransform());
    Transform& t = label.GetTransform();
    EXPECT_EQ(label.GetSceneObject().Name(), "PrimaryText");
    EXPECT_EQ(t.Parent(), &parent->GetTransform());
    EXPECT_NEAR(t.Position().x, 0, 1e-5);
    EXPECT_NEAR(t.Position().z, 0, 1e-5);
    // The parent's scale of 2 is cancelled by a local scale of 0.5, so the label has world scale
    // 1.
    EXPECT_NEAR(t.LocalScale().x, 0.5f, 1e-6);
    // A quaternion and its negative are the same rotation, so w may be 1 or -1 for no rotation.
    EXPECT_NEAR(std::abs(t.Rotation().w), 1, 1e-5);
    EXPECT_NE(label.GetSceneObject().GetComponent<RectTransform>(), nullptr);
}

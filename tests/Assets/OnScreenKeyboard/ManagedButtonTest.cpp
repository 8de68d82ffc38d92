#include "KeyboardScene.h"

#include "Assets/OnScreenKeyboard/Scripts/ManagedButton.h"
#include "Engine/Time/Time.h"

namespace KeyboardTest {
namespace {

class ManagedButtonTest : public KeyboardScene {
protected:
    // A managed button, created inactive so its switches are set before it is first enabled.
    SceneObject& AddManaged(const std::string& name, bool select, bool delay) {
        Ref<SceneObject> object = SceneObject::Create(name, &canvas->GetTransform());
        object->SetActive(false);
        object->AddComponent<Button>();
        ManagedButton& managed = *object->AddComponent<ManagedButton>();
        managed.SetSelectOnStart(select);
        managed.SetDelayInteractionOnStart(delay);
        return *object;
    }
};

TEST_F(ManagedButtonTest, SelectsAtOnceEachTimeItIsEnabled) {
    SceneObject& load = AddManaged("Load", true, false);
    SceneObject& quiet = AddManaged("Quiet", false, true);
    load.SetActive(true);
    EXPECT_EQ(events.CurrentSelectedGameObject(), &load);
    quiet.SetActive(true);
    world.Step(1.0);
    EXPECT_EQ(events.CurrentSelectedGameObject(), &load);

    events.SetSelectedGameObject(nullptr);
    load.SetActive(false);
    load.SetActive(true);
    EXPECT_EQ(events.CurrentSelectedGameObject(), &load);
}

TEST_F(ManagedButtonTest, DelayedSelectionRunsOnRealTimeWhetherTimeIsPausedOrScaled) {
    for (const float scale : {0.0f, 0.1f, 1.0f, 4.0f}) {
        SCOPED_TRACE(scale);
        events.SetSelectedGameObject(nullptr);
        Time::SetTimeScale(scale);
        SceneObject& button = AddManaged("Menu", true, true);
        button.SetActive(true);
        EXPECT_EQ(events.CurrentSelectedGameObject(), nullptr);
        world.Step(0.1);
        EXPECT_EQ(events.CurrentSelectedGameObject(), nullptr); // 0.1 s of real time
        world.Step(0.1);
        EXPECT_EQ(events.CurrentSelectedGameObject(), &button); // 0.2 s: past 0.15 s
        Object::DestroyImmediate(&button);
    }
}

TEST_F(ManagedButtonTest, OfSeveralTheLastSelectionMadeKeepsIt) {
    SceneObject& delayed = AddManaged("Delayed", true, true);
    SceneObject& first = AddManaged("First", true, false);
    SceneObject& second = AddManaged("Second", true, false);
    delayed.SetActive(true);
    first.SetActive(true);
    second.SetActive(true);
    EXPECT_EQ(events.CurrentSelectedGameObject(), &second);
    world.Step(0.2);
    EXPECT_EQ(events.CurrentSelectedGameObject(), &delayed);
}

TEST_F(ManagedButtonTest, DeactivatedBeforeTheDelayItSelectsNothing) {
    SceneObject& button = AddManaged("Menu", true, true);
    button.SetActive(true);
    world.Step(0.1);
    button.SetActive(false);
    world.Step(0.2);
    EXPECT_EQ(events.CurrentSelectedGameObject(), nullptr);
}

TEST_F(ManagedButtonTest, AMissingButtonOrEventSystemIsReported) {
    LogCapture log;
    Ref<SceneObject> bare = SceneObject::Create("Bare", &canvas->GetTransform());
    bare->SetActive(false);
    bare->AddComponent<ManagedButton>()->SetSelectOnStart(true);
    bare->SetActive(true);
    SceneObject& button = AddManaged("Menu", true, false);
    events.SetEnabled(false);
    button.SetActive(true);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{"ManagedButton: no button beside the component",
                                        "ManagedButton::OnSelect(): the scene has no event system"}));
}

} // namespace
} // namespace KeyboardTest

#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <set>
#include <string>

#include "Assets/OnScreenKeyboard/Scripts/InputActions.h"
#include "Assets/Scripts/VRMenuController.h"
#include "Assets/Scripts/VRMenuInputListener.h"
#include "Engine/Host/DesktopHost.h"
#include "Engine/Host/RayPointer.h"
#include "Engine/Platform/SystemKeyboard.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/World.h"

using namespace Engine;
using Kelvane::OnScreenKeyboard::InputActions;

namespace {

// The viewer's rig and menu, its toggle bound to the right controller's primary button.
class HostActionsTest : public ::testing::Test {
protected:
    World world;
    Ref<SceneObject> head = SceneObject::Create("Main Camera");
    Ref<SceneObject> menu = SceneObject::Create("VR Menu");
    Ref<SceneObject> listenerObject = SceneObject::Create("Menu Input");
    Ref<SceneObject> hand = SceneObject::Create("Right Controller");
    DesktopHost host{640, 360};

    HostActionsTest() {
        head->SetTag("MainCamera");
        head->GetTransform().SetPosition({0, 1.6f, 0});
        head->AddComponent<Camera>();
        hand->AddComponent<RayPointer>();
        Viewer::VRMenuController& controller = *menu->AddComponent<Viewer::VRMenuController>();
        Viewer::VRMenuInputListener& listener = *listenerObject->AddComponent<Viewer::VRMenuInputListener>();
        listener.toggleMenuAction =
            InputActionProperty::OwnAction("Toggle Menu", InputActionType::Button, {"<XRController>/primaryButton"});
        listener.targetMenuController = &controller;
        world.Step(1.0 / 60);
    }
    ~HostActionsTest() override {
        if (auto keyboard = SystemKeyboard::Current())
            keyboard->Close(SystemKeyboardStatus::Canceled);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            world.Step(1.0 / 60);
    }
    bool MenuShown() const { return menu->ActiveSelf(); }
};

} // namespace

TEST_F(HostActionsTest, ThePrimaryButtonTogglesTheMenuOncePerPress) {
    ASSERT_TRUE(MenuShown());
    host.PressForOneFrame("primary");
    Frames(1);
    EXPECT_FALSE(MenuShown());
    Frames(3);
    EXPECT_FALSE(MenuShown()) << "one press, one toggle";

    // Its key, held over several frames, toggles once too; the menu comes back in front.
    head->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    host.OnKey(GLFW_KEY_SPACE, true);
    Frames(3);
    host.OnKey(GLFW_KEY_SPACE, false);
    Frames(1);
    EXPECT_TRUE(MenuShown());
    EXPECT_NEAR(menu->GetTransform().Position().x, 2, 1e-3f);

    // With the system keyboard open the key types a space and toggles nothing.
    auto keyboard = SystemKeyboard::Open(u"");
    host.TypeText(" ");
    Frames(2);
    EXPECT_TRUE(MenuShown());
    EXPECT_EQ(keyboard->Text(), u" ");
}

// The keyboard's action set sees the host's pointer and trigger on the controls it binds:
// the mouse for Keyboard&Mouse, the controller for XR.
TEST_F(HostActionsTest, TheKeyboardsUIActionsFollowTheHostsPointerAndTrigger) {
    InputActions actions;
    std::set<std::string> clickControls, pointControls, trackedControls;
    int clicks = 0;
    actions.UI().Click().AddPerformed(this, [&](const InputActionContext& c) {
        clickControls.insert(c.control);
        if (c.value == 1)
            ++clicks;
    });
    actions.UI().Point().AddPerformed(this, [&](const InputActionContext& c) { pointControls.insert(c.control); });
    actions.UI().TrackedDeviceOrientation().AddPerformed(this, [&](const InputActionContext& c) {
        trackedControls.insert(c.control);
    });
    actions.UI().Click().Enable();
    actions.UI().Point().Enable();
    actions.UI().TrackedDeviceOrientation().Enable();

    host.OnCursor(100, 50);
    Frames(1);
    EXPECT_TRUE(pointControls.contains("<Mouse>/position/x"));
    EXPECT_TRUE(pointControls.contains("<Mouse>/position/y"));
    EXPECT_TRUE(trackedControls.contains("<XRController>/deviceRotation/y")) << "the hand turns after the cursor";

    host.ClickAt({200, 80});
    Frames(1);
    EXPECT_TRUE(clickControls.contains("<Mouse>/leftButton"));
    EXPECT_TRUE(clickControls.contains("<XRController>/trigger"));
    EXPECT_EQ(clicks, 2) << "the mouse button and the controller's trigger, once each";
    EXPECT_FALSE(actions.UI().Click().IsPressed());
    actions.Disable();
}

// The right controller, scripted over the runtime's remote driver, used as on the headset: A
// toggles the menu, the trigger clicks the control the aim ray is on, the squeeze teleports
// the rig onto the floor the aim ray is on.

#include <gtest/gtest.h>

#include "Assets/Scripts/VRMenuController.h"
#include "Engine/Dialogs/FileBrowser.h"
#include "Engine/Host/RayPointer.h"
#include "Engine/Input/InputSystem.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/CanvasLayout.h"
#include "Runtime/Renderer/OrvexRenderer.h"
#include "XrViewerSession.h"

using namespace Engine;

namespace {

// The runtime's pose (OpenXR convention) that puts the controller at `from` aiming at
// `target`, both in the engine's rig space.
MonadoRemote::Pose Aiming(Vector3 from, Vector3 target) {
    const Quaternion q = Quaternion::LookRotation(target - from);
    return {-q.x, -q.y, q.z, q.w, from.x, from.y, -from.z};
}

class XrInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(session.ShowDefaultScene());
        state = session.Remote().ResetState();
    }

    // Sends the state and runs until the host has read it back.
    void Send(const std::function<bool()>& readBack) {
        session.Remote().Send(state);
        ASSERT_TRUE(session.RunUntil(readBack));
    }
    void PressA(bool down) {
        state.right.a = down;
        Send([&] {
            InputDevice* device = InputSystem::GetDevice("XRController");
            return device && device->Value("primaryButton") == (down ? 1.0f : 0.0f);
        });
    }
    void AimAt(Vector3 target) {
        state.right.pose = Aiming({0.2f, 1.3f, 0.3f}, target);
        Send([&] {
            const Vector3 forward = Pointer().CurrentRay().direction;
            return Vector3::Distance(forward, (target - Vector3(0.2f, 1.3f, 0.3f)).Normalized()) < 1e-3f;
        });
    }
    RayPointer& Pointer() { return *session.Scene().RightController().GetComponent<RayPointer>(); }
    bool MenuShown() { return session.Scene().Menu().GetSceneObject().ActiveSelf(); }

    XrViewerSession session;
    MonadoRemote::State state;
};

} // namespace

TEST_F(XrInputTest, TheAButtonTogglesTheMenu) {
    ASSERT_FALSE(MenuShown()) << "the loader hides the menu once a scene is in";
    PressA(true);
    ASSERT_TRUE(session.RunUntil([&] { return MenuShown(); }));
    // Held down, it toggles once; released and pressed again, it hides the menu.
    for (int i = 0; i < 5; ++i)
        session.Turn();
    EXPECT_TRUE(MenuShown());
    PressA(false);
    EXPECT_TRUE(MenuShown());
    PressA(true);
    EXPECT_TRUE(session.RunUntil([&] { return !MenuShown(); }));
}

TEST_F(XrInputTest, TheTriggerClicksTheButtonTheAimRayIsOn) {
    PressA(true);
    ASSERT_TRUE(session.RunUntil([&] { return MenuShown(); }));
    PressA(false);
    SceneObject* open = ViewerScene::Find("Open File Button");
    ASSERT_NE(open, nullptr);
    int clicks = 0;
    open->GetComponent<Button>()->OnClick().AddListener([&] { ++clicks; });
    // The middle of the button as laid out in the world.
    session.Turn();
    Vector3 centre;
    for (const UIRect& r : CanvasLayout::ShownRects())
        if (r.object == open)
            centre = r.WorldPoint(r.min + r.size * 0.5f);
    ASSERT_GT(centre.Magnitude(), 0.0f) << "the button is shown";
    AimAt(centre);
    ASSERT_TRUE(session.RunUntil([&] {
        return Pointer().HoveredControl() == open->GetComponent<Button>();
    })) << "the ray is on the button";

    state.right.trigger = 1;
    Send([&] { return Pointer().SelectPressed(); });
    EXPECT_EQ(clicks, 0) << "a click is a press and a release";
    state.right.trigger = 0;
    Send([&] { return !Pointer().SelectPressed(); });
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(FileBrowser::IsOpen()) << "the button opens the file dialog";
}

TEST_F(XrInputTest, TheSqueezeTeleportsTheRigOntoTheFloorTheAimRayIsOn) {
    Transform& rig = *session.Scene().MainCamera().GetTransform().Parent();
    ASSERT_LT(Vector3::Distance(rig.Position(), Vector3::Zero()), 1e-5f);
    const Vector3 spot(1.0f, 0.01f, 2.5f);  // on the floor the loader laid under the scene
    AimAt(spot);
    ASSERT_TRUE(Pointer().Hit() && Pointer().Hit()->teleportArea) << "the ray is on the floor";

    // The trigger alone clicks nothing there and moves nothing.
    state.right.trigger = 1;
    Send([&] { return Pointer().SelectPressed(); });
    state.right.trigger = 0;
    Send([&] { return !Pointer().SelectPressed(); });
    EXPECT_LT(Vector3::Distance(rig.Position(), Vector3::Zero()), 1e-5f);

    state.right.squeeze = 1;
    session.Remote().Send(state);
    ASSERT_TRUE(session.RunUntil([&] { return Vector3::Distance(rig.Position(), Vector3::Zero()) > 0.5f; }));
    EXPECT_NEAR(rig.Position().x, spot.x, 1e-3f);
    EXPECT_NEAR(rig.Position().y, spot.y, 1e-3f);
    EXPECT_NEAR(rig.Position().z, spot.z, 1e-3f);
    // The head goes with the rig: the eyes now see from above the spot.
    ASSERT_TRUE(session.RunUntil([&, n = session.Host().FramesSubmitted()] {
        return session.Host().FramesSubmitted() > n;
    }));
    EXPECT_NEAR(session.Scene().MainCamera().GetTransform().Position().x, spot.x, 0.01f);
}

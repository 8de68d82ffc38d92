/*
 * Checks where a menu ends up in front of the camera, when it moves there by itself, and how a
 * controller button shows and hides it. The fixture adds a menu for each test. A test then turns
 * or untags the camera, calls the controller directly or feeds simulated device input, and reads
 * the menu's transform and active flag. Time passes through Frame calls, so delayed alignment and
 * button presses take effect there, while direct controller calls are checked at once. The menu is
 * often parked at an arbitrary position first, so that a call that fails to move it cannot pass by
 * luck.
 */
#include <gtest/gtest.h>

#include "Assets/Scripts/VRMenuController.h"
#include "Assets/Scripts/VRMenuInputListener.h"
#include "Engine/Input/InputSystem.h"
#include "ShellFixture.h"

using namespace Engine;
using namespace Viewer;

namespace {
// Compares each axis on its own with a tolerance of 1e-4, because positions derived from rotations
// carry float rounding: 2 * cos(60 degrees) need not come out as exactly 1.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// GoogleTest builds a new fixture for each test, so the constructor gives each one its own menu
// and no position or visibility carries over.
class VRMenuTest : public ShellTest::ShellFixture {
protected:
    VRMenuTest() { AddMenu(); }
    Transform& Menu() { return menuObject->GetTransform(); }
    void LookAt(Vector3 euler) { cameraObject->GetTransform().SetEulerAngles(euler); }
};

// One camera rotation with the two positions it leads to. They differ when the camera is pitched:
// aligning keeps the full distance of 2, while showing uses the horizontal part of a forward
// vector of length 2. At 60 degrees of pitch that part is 2 * cos(60) = 1, and at 90 degrees it is
// 0.
struct Placement {
    const char* name;
    Vector3 cameraEuler;
    Vector3 aligned; // AlignMenuInFrontOfPlayer
    Vector3 shown;   // SetMenuState(true)
};
} // namespace

TEST_F(VRMenuTest, PlacesTheMenuAheadOfTheCameraAtEyeHeight) {
    const Placement cases[] = {
        {"level", {0, 0, 0}, {0, 1.6f, 2}, {0, 1.6f, 2}},
        {"pitched 60 degrees down", {60, 0, 0}, {0, 1.6f, 2}, {0, 1.6f, 1}},
        {"pitched 60 degrees up", {300, 0, 0}, {0, 1.6f, 2}, {0, 1.6f, 1}},
        {"straight down", {90, 0, 0}, {0, 1.6f, 0}, {0, 1.6f, 0}},
        {"turned right and pitched down", {60, 90, 0}, {2, 1.6f, 0}, {1, 1.6f, 0}},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.name);
        LookAt(c.cameraEuler);
        // Park the menu away from both expected results, so the check shows that this call moved
        // it. The same is done again before SetMenuState, or the position left by the alignment
        // could hide a call that does nothing.
        Menu().SetPosition({9, 9, 9});
        menu->AlignMenuInFrontOfPlayer();
        ExpectNear(Menu().Position(), c.aligned);
        // Looking straight down leaves no horizontal direction to face, so the expected offset is
        // zero and the orientation is not checked for that case.
        if (c.aligned.x != 0 || c.aligned.z != 0) {
            // Facing away from the camera, kept upright.
            const Vector3 away = (c.aligned - Vector3{0, 1.6f, 0}).Normalized();
            ExpectNear(Menu().Forward(), away);
            ExpectNear(Menu().Up(), Vector3::Up());
        }
        Menu().SetPosition({9, 9, 9});
        menu->SetMenuState(true);
        ExpectNear(Menu().Position(), c.shown);
    }
}

TEST_F(VRMenuTest, StartupAlignmentRunsOnceHalfASecondAfterStart) {
    LookAt({0, 90, 0});
    Menu().SetPosition({9, 9, 9});
    Frame(0.2); // start, at 0.2 s
    // This makes 0.6 s in total but 0.4 s since the start, so the menu must not have moved yet. A
    // delay counted from time zero would fail here.
    Frame(0.4);
    ExpectNear(Menu().Position(), {9, 9, 9});
    Frame(0.1); // 0.5 s of scaled time since the start
    ExpectNear(Menu().Position(), {2, 1.6f, 0});
    EXPECT_TRUE(menuObject->ActiveSelf());

    // Move the menu away again and let a further second pass: the startup alignment must not
    // repeat and pull it back.
    Menu().SetPosition({9, 9, 9});
    Frame(1.0);
    ExpectNear(Menu().Position(), {9, 9, 9});
}

// Hiding leaves the position alone, and showing places the menu in front of the camera. Asking for
// the hidden state twice changes nothing, but asking for the shown state twice places the menu
// again, so SetMenuState(true) also serves to recentre it.
TEST_F(VRMenuTest, ToggleHidesInPlaceAndShowsInFront) {
    Menu().SetPosition({5, 5, 5});
    menu->ToggleMenuVisibility();
    EXPECT_FALSE(menuObject->ActiveSelf());
    ExpectNear(Menu().Position(), {5, 5, 5});

    menu->SetMenuState(false); // hidden already: nothing changes
    EXPECT_FALSE(menuObject->ActiveSelf());
    ExpectNear(Menu().Position(), {5, 5, 5});

    menu->ToggleMenuVisibility();
    EXPECT_TRUE(menuObject->ActiveSelf());
    ExpectNear(Menu().Position(), {0, 1.6f, 2});

    LookAt({0, 270, 0});
    menu->SetMenuState(true); // shown already: moved in front again
    ExpectNear(Menu().Position(), {-2, 1.6f, 0});
}

TEST_F(VRMenuTest, WithoutAMainCameraTheMenuStaysWhereItIs) {
    // Camera::Main() goes by the tag, so removing it leaves the scene without a main camera
    // although the camera object still exists. The assertion stops the test if that precondition
    // does not hold.
    cameraObject->SetTag("Untagged");
    ASSERT_EQ(Camera::Main(), nullptr);
    Menu().SetPosition({5, 5, 5});
    menu->AlignMenuInFrontOfPlayer();
    ExpectNear(Menu().Position(), {5, 5, 5});
    // A missing camera skips the placement but not the activation: the menu must still appear, at
    // its old position.
    menuObject->SetActive(false);
    menu->SetMenuState(true);
    EXPECT_TRUE(menuObject->ActiveSelf());
    ExpectNear(Menu().Position(), {5, 5, 5});
}

TEST_F(VRMenuTest, TheToggleActionTogglesOncePerPress) {
    InputSystem::AddDevice("XRController");
    Ref<SceneObject> listenerObject = SceneObject::Create("Menu Input");
    VRMenuInputListener& listener = *listenerObject->AddComponent<VRMenuInputListener>();
    listener.toggleMenuAction =
        InputActionProperty::OwnAction("ToggleMenu", InputActionType::Button, {"<XRController>/primaryButton"});
    listener.targetMenuController = menu;
    // Adding the component does not enable the action. That happens in the first frame, so input
    // set before then would not exercise the listener in the same way.
    EXPECT_FALSE(listener.toggleMenuAction.action()->Enabled());
    Frame();
    EXPECT_TRUE(listener.toggleMenuAction.action()->Enabled()) << "enabled at start";

    InputSystem::SetControl("<XRController>/primaryButton", true);
    Frame();
    EXPECT_FALSE(menuObject->ActiveSelf());
    Frame(); // held: no second toggle
    EXPECT_FALSE(menuObject->ActiveSelf());
    // The button has to be seen released for a frame before the next press counts as a new one.
    InputSystem::SetControl("<XRController>/primaryButton", false);
    Frame();
    InputSystem::SetControl("<XRController>/primaryButton", true);
    Frame();
    EXPECT_TRUE(menuObject->ActiveSelf());
    InputSystem::SetControl("<XRController>/primaryButton", false);
    Frame();

    // Without a target the action fires and nothing happens.
    listener.targetMenuController = nullptr;
    InputSystem::SetControl("<XRController>/primaryButton", true);
    Frame();
    EXPECT_TRUE(menuObject->ActiveSelf());
    InputSystem::SetControl("<XRController>/primaryButton", false);
    Frame();

    // A destroyed target counts as none.
    listener.targetMenuController = menu;
    // The listener still holds its reference when the menu is destroyed. The press that follows
    // must neither crash nor reach the old controller, and the reference then compares equal to
    // nullptr.
    Object::DestroyImmediate(menuObject.Get());
    InputSystem::SetControl("<XRController>/primaryButton", true);
    Frame();
    EXPECT_EQ(listener.targetMenuController, nullptr);
}

TEST_F(VRMenuTest, AListenerWithoutAnActionDoesNothing) {
    Ref<SceneObject> listenerObject = SceneObject::Create("Menu Input");
    VRMenuInputListener& listener = *listenerObject->AddComponent<VRMenuInputListener>();
    // The target is valid here and the button is held, so the missing action is the sole reason
    // for nothing to happen. No error may be logged for it.
    listener.targetMenuController = menu;
    InputSystem::AddDevice("XRController");
    InputSystem::SetControl("<XRController>/primaryButton", true);
    Frames(2);
    EXPECT_TRUE(menuObject->ActiveSelf());
    EXPECT_TRUE(Lines(LogLevel::Error).empty());
}

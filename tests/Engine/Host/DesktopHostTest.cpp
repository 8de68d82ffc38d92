/*
 * Feeds key, mouse, cursor and text events straight into a DesktopHost, with no window open, and
 * checks what they do to the input devices, the system keyboard, the head camera and the
 * controller's pointer. Device values and movement along the keys are read after stepping the
 * world with Frames. Typed text, quit requests and drag turning are checked with no step between,
 * so they must take effect within the event call itself. The first test needs no scene and checks
 * only the binding table.
 */
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <set>
#include <stdexcept>

#include "Engine/Host/DesktopHead.h"
#include "Engine/Host/HostBindings.h"
#include "Engine/Input/InputSystem.h"
#include "Engine/Platform/SystemKeyboard.h"
#include "Engine/XR/InputActionProperty.h"
#include "HostScene.h"

using namespace Engine;

namespace {

// GoogleTest builds a new fixture for each test, so each one starts from a fresh HostScene that
// has already been stepped by one frame.
class DesktopHostTest : public ::testing::Test, public HostScene {
protected:
    // The open keyboard is reached through a static Current(), not through the scene, so one left
    // open by a failed test could still take the next test's keys. This body runs before
    // HostScene's members are destroyed, so the host and world still exist while it closes.
    ~DesktopHostTest() override {
        if (auto keyboard = SystemKeyboard::Current())
            keyboard->Close(SystemKeyboardStatus::Canceled);
    }
    // The device is dereferenced unchecked, so the layout must name one that exists. Buttons read
    // as 1 or 0.
    static float Control(const char* layout, const char* control) {
        return InputSystem::GetDevice(layout)->Value(control);
    }
    // No frame runs between press and release, so this suits effects that come with the event,
    // such as editing the keyboard's text or asking to quit.
    void Tap(int key) {
        host.OnKey(key, true);
        host.OnKey(key, false);
    }
    Transform& Head() { return camera.GetTransform(); }
};

// The tolerance applies to each component separately, not to the distance between the points.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

TEST(HostBindingsTest, EachNameAndEachInputIsBoundOnceAndTheHelpListsThemAll) {
    std::set<std::string> names;
    // Keyed by kind and code together, so a key and a mouse button may share a number without
    // counting as duplicates.
    std::set<std::pair<HostInput, int>> inputs;
    const std::string help = HostBindingsHelp();
    for (const HostBinding& b : HostBindings()) {
        EXPECT_TRUE(names.insert(b.name).second) << b.name;
        EXPECT_TRUE(inputs.insert({b.input, b.code}).second) << b.name;
        // Addresses are compared: both lookups must return the table's own entry, not a copy, and
        // HostBindings() must give the same storage on each call.
        EXPECT_EQ(FindHostBinding(b.name), &b);
        EXPECT_EQ(FindHostBinding(b.input, b.code), &b);
        EXPECT_NE(help.find(b.inputName), std::string::npos) << b.name;
        EXPECT_NE(help.find(b.meaning), std::string::npos) << b.name;
    }
    for (const char* button : {"trigger", "primary", "grip"})
        EXPECT_TRUE(names.contains(button)) << button;
    // An unknown name or an unbound key gives null here, whereas PressForOneFrame throws for the
    // same unknown name.
    EXPECT_EQ(FindHostBinding("thumbstick"), nullptr);
    EXPECT_EQ(FindHostBinding(HostInput::Key, GLFW_KEY_F12), nullptr);
}

// The devices see every key, button and cursor move, so actions bound to them work.
TEST_F(DesktopHostTest, KeysButtonsAndTheCursorReachTheInputDevices) {
    host.OnKey(GLFW_KEY_K, true);
    host.OnKey(GLFW_KEY_5, true);
    host.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, true);
    host.OnCursor(100, 20);
    host.OnScroll(0, -1);
    Frames(1);
    EXPECT_EQ(Control("Keyboard", "k"), 1);
    EXPECT_EQ(Control("Keyboard", "digit5"), 1);
    EXPECT_EQ(Control("Mouse", "leftButton"), 1);
    EXPECT_EQ(Control("XRController", "trigger"), 1);
    EXPECT_EQ(Control("XRController", "triggerPressed"), 1);
    EXPECT_EQ(Control("Mouse", "position/x"), 100);
    EXPECT_EQ(Control("Mouse", "position/y"), HostScene::kHeight - 20);  // counted from the bottom
    EXPECT_EQ(Control("Mouse", "scroll/y"), -1);

    // The 5 key is never released, so it must still read 1 after more frames. A scroll has no
    // release event, so its value has to return to 0 by itself.
    host.OnKey(GLFW_KEY_K, false);
    host.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, false);
    Frames(2);
    EXPECT_EQ(Control("Keyboard", "k"), 0);
    EXPECT_EQ(Control("Keyboard", "digit5"), 1);
    EXPECT_EQ(Control("XRController", "trigger"), 0);
    EXPECT_EQ(Control("Mouse", "scroll/y"), 0);
}

TEST_F(DesktopHostTest, ControllerButtonsPressedForOneFrameFireTheirActionsOnce) {
    struct Case {
        const char* binding;
        const char* path;
    } cases[] = {
        {"primary", "<XRController>/{PrimaryButton}"},
        {"grip", "<XRController>/{GripButton}"},
        {"trigger", "<XRController>/{PrimaryAction}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        InputActionProperty property = InputActionProperty::OwnAction("Action", InputActionType::Button, {c.path});
        InputAction& action = *property.action();
        action.Enable();
        // The host makes the release itself: the next frame sees the button down and the one after
        // sees it up, with no second call here.
        host.PressForOneFrame(c.binding);
        Frames(1);
        EXPECT_TRUE(action.WasPerformedThisFrame());
        EXPECT_TRUE(action.IsPressed());
        Frames(1);
        EXPECT_FALSE(action.WasPerformedThisFrame());
        EXPECT_FALSE(action.IsPressed());
        action.Disable();
    }
    EXPECT_THROW(host.PressForOneFrame("thumbstick"), std::invalid_argument);
}

TEST_F(DesktopHostTest, TheOpenSystemKeyboardTakesEveryKeyAndNothingElseSeesThem) {
    const Vector3 start = Head().Position();
    auto keyboard = SystemKeyboard::Open(u"ab");
    host.TypeText("w é😀");
    // A key press and the text it produces are separate events, so both are sent. The expected
    // text ends in just one space, which shows that the key event adds none.
    host.OnKey(GLFW_KEY_SPACE, true);  // the primary button's key types a space instead
    host.OnText(U' ');
    // Half a second of frames, enough for a held w that leaked through to move the head far beyond
    // the tolerance below.
    Frames(30);
    EXPECT_EQ(keyboard->Text(), u"abw é😀 ");
    EXPECT_EQ(Control("Keyboard", "w"), 0);
    EXPECT_EQ(Control("XRController", "primaryButton"), 0);
    ExpectNear(Head().Position(), start, 1e-6f);

    // The first Backspace removes the trailing space, the second the emoji.
    Tap(GLFW_KEY_BACKSPACE);
    Tap(GLFW_KEY_BACKSPACE);  // the emoji: a surrogate pair, removed whole
    EXPECT_EQ(keyboard->Text(), u"abw é");
    // The open keyboard uses up this Escape: it cancels the entry and does not end the run.
    Tap(GLFW_KEY_ESCAPE);
    EXPECT_EQ(keyboard->Status(), SystemKeyboardStatus::Canceled);
    EXPECT_FALSE(host.QuitRequested());
    host.OnKey(GLFW_KEY_SPACE, false);  // pressed while the keyboard had it: nothing to release
    Frames(1);
    EXPECT_EQ(Control("XRController", "primaryButton"), 0);

    auto second = SystemKeyboard::Open(u"");
    // The newline finishes the entry as Done and is not added to the text.
    host.TypeText("x\n");
    EXPECT_EQ(second->Text(), u"x");
    EXPECT_EQ(second->Status(), SystemKeyboardStatus::Done);

    // Closed, the keys reach the devices again, and Escape ends the run.
    host.TypeText("w");
    host.OnKey(GLFW_KEY_W, true);
    Frames(1);
    EXPECT_EQ(Control("Keyboard", "w"), 1);
    host.OnKey(GLFW_KEY_W, false);
    Tap(GLFW_KEY_ESCAPE);
    EXPECT_TRUE(host.QuitRequested());
}

TEST_F(DesktopHostTest, KeysMoveTheHeadAtWalkingPaceAndTheRigStays) {
    struct Case {
        int key;
        Vector3 direction;
    } cases[] = {
        {GLFW_KEY_W, {0, 0, 1}}, {GLFW_KEY_S, {0, 0, -1}}, {GLFW_KEY_A, {-1, 0, 0}},
        {GLFW_KEY_D, {1, 0, 0}}, {GLFW_KEY_Q, {0, -1, 0}}, {GLFW_KEY_E, {0, 1, 0}},
    };
    // Turned to face +x and looking down: forward stays level, along the view's heading.
    host.LookAt(Head().Position() + Vector3{1, -1, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Vector3 start = Head().Position();
        host.OnKey(c.key, true);
        // 60 frames of 1/60 s make one second, so the distance covered equals the speed in metres.
        // The five frames after the release would add a twelfth of that if the key stayed down.
        Frames(60);
        host.OnKey(c.key, false);
        Frames(5);
        // For example W, {0, 0, 1}, becomes {1, 0, 0}, and D, {1, 0, 0}, becomes {0, 0, -1}. Q and
        // E keep their vertical direction.
        const Vector3 heading{c.direction.z, c.direction.y, -c.direction.x};  // +z turned to +x
        ExpectNear(Head().Position(), start + heading * DesktopHead::kMetresPerSecond, 0.03f);
    }
    // Two keys at once go no faster than one.
    const Vector3 start = Head().Position();
    host.OnKey(GLFW_KEY_W, true);
    host.OnKey(GLFW_KEY_D, true);
    Frames(60);
    // Adding the two directions without normalising would give about 1.41 times this distance.
    EXPECT_NEAR(Vector3::Distance(Head().Position(), start), DesktopHead::kMetresPerSecond, 0.03f);
    EXPECT_EQ(rig->GetTransform().Position(), Vector3(0, 0, 0));
}

TEST_F(DesktopHostTest, ARightDragTurnsTheHeadAndAPlainMoveDoesNot) {
    const Vector2 centre{HostScene::kWidth / 2.0f, HostScene::kHeight / 2.0f};
    MoveCursor(centre);
    MoveCursor(centre + Vector2{100, 0});
    ExpectNear(Head().Forward(), {0, 0, 1}, 1e-5f);

    host.OnMouseButton(GLFW_MOUSE_BUTTON_RIGHT, true);
    // The turn counts from the cursor's place at the press, 100 px right of centre, so 250 - 100 =
    // 150 px.
    MoveCursor(centre + Vector2{250, 0});  // 150 px right: turns right by 30 degrees
    const Vector3 f = Head().Forward();
    // atan2(x, z) gives the heading: 0 degrees facing +z, 90 degrees facing +x.
    EXPECT_NEAR(std::atan2(f.x, f.z) * 180 / 3.14159265f, 150 * DesktopHead::kDegreesPerPixel, 1e-3f);
    EXPECT_NEAR(f.y, 0, 1e-5f);
    MoveCursor(centre + Vector2{250, 100});  // down: looks down
    EXPECT_LT(Head().Forward().y, -0.3f);
    MoveCursor(centre + Vector2{250, 5000});  // never past looking nearly straight down
    EXPECT_NEAR(std::asin(-Head().Forward().y) * 180 / 3.14159265f, DesktopHead::kMaxPitchDegrees, 1e-2f);
    EXPECT_NEAR(Head().Up().y, std::cos(DesktopHead::kMaxPitchDegrees * 3.14159265f / 180), 1e-4f);  // no roll
    host.OnMouseButton(GLFW_MOUSE_BUTTON_RIGHT, false);
    const Vector3 held = Head().Forward();
    MoveCursor(centre);
    ExpectNear(Head().Forward(), held, 1e-6f);
}

TEST_F(DesktopHostTest, TheCursorRayAndTheWindowPointOfAWorldPointAgree) {
    const std::optional<Ray> centre = host.RayThrough({HostScene::kWidth / 2.0f, HostScene::kHeight / 2.0f});
    ASSERT_TRUE(centre);
    ExpectNear(centre->direction, Head().Forward(), 1e-5f);
    // The top edge of the view is half the field of view up.
    const std::optional<Ray> top = host.RayThrough({HostScene::kWidth / 2.0f, 0});
    // asin gives the elevation only because the ray's direction has unit length and the head is
    // still level.
    EXPECT_NEAR(std::asin(top->direction.y) * 180 / 3.14159265f, camera.FieldOfView / 2, 1e-3f);

    host.LookAt({3, 0.5f, 4});
    for (Vector2 p : {Vector2{0, 0}, Vector2{1280, 720}, Vector2{100, 600}, Vector2{1000, 50}}) {
        const Ray ray = *host.RayThrough(p);
        // Points along one ray share a window point, so the 5 m is arbitrary.
        const std::optional<Vector2> back = host.WindowPointOf(ray.origin + ray.direction * 5);
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->x, p.x, 1e-2f);
        EXPECT_NEAR(back->y, p.y, 1e-2f);
    }
    // A point behind the head has no place in the window.
    EXPECT_FALSE(host.WindowPointOf(Head().Position() - Head().Forward()));

    // After a resize the window's corners still map to the view's corners.
    host.OnResize(640, 640);
    const Ray corner = *host.RayThrough({640, 0});
    const Vector3 local = Head().Rotation().Inverse() * corner.direction;
    // In head space x/z and y/z are the tangents to the right and up. Had the 1280 x 720 aspect
    // been kept, the first would be about 1.78 times the second.
    EXPECT_NEAR(local.x / local.z, local.y / local.z, 1e-4f);  // square view: as far right as up
}

// The controller stands in the right hand and points where the cursor does, and the
// XRController device reports that pose.
TEST_F(DesktopHostTest, TheControllerPoseFollowsTheMouseRay) {
    const std::optional<UIRect> target = CanvasLayout::WorldRect(b.GetSceneObject());
    ASSERT_TRUE(host.AimAt(target->WorldPoint({0, 0})));  // the rectangle's pivot: its centre
    // The refused aim must leave the cursor where it was, since the pointer is expected to hit B
    // below.
    EXPECT_FALSE(host.AimAt(Head().Position() - Head().Forward()));
    Frames(2);
    ASSERT_TRUE(pointer.Hit());
    Transform& hand = pointer.GetTransform();
    ExpectNear(hand.Position(), Head().TransformPoint(DesktopHost::kHandOffset), 1e-5f);
    // The hand sits away from the eye, so its forward runs from the hand to the hit point, not
    // along the cursor's ray.
    ExpectNear(hand.Forward(), (pointer.Hit()->point - hand.Position()).Normalized(), 1e-4f);
    EXPECT_EQ(pointer.Hit()->object, &b.GetSceneObject());
    // The device is compared with the pose relative to the rig, which is the hand's parent.
    const Vector3 p = hand.LocalPosition();
    EXPECT_NEAR(Control("XRController", "devicePosition/x"), p.x, 1e-6f);
    EXPECT_NEAR(Control("XRController", "devicePosition/z"), p.z, 1e-6f);
    EXPECT_NEAR(Control("XRController", "deviceRotation/w"), hand.LocalRotation().w, 1e-6f);
}

#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "Engine/Rendering/UI/UIOverlay.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/Text.h"
#include "Engine/XR/TeleportationArea.h"
#include "HostScene.h"

using namespace Engine;

namespace {

class RayPointerTest : public ::testing::Test, public HostScene {
protected:
    void Press() { host.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, true); }
    void Release() { host.OnMouseButton(GLFW_MOUSE_BUTTON_LEFT, false); }
};

} // namespace

// A click given through the host's events reaches the handler of the control the ray hits,
// and only that one.
TEST_F(RayPointerTest, AClickReachesTheButtonUnderTheCursorThroughHitTesting) {
    Text& label = Text::CreateLabelObject("Label", a.GetTransform());
    RectTransform::Of(label.GetSceneObject()).sizeDelta = {150, 40};
    struct Case {
        const char* where;
        std::function<Vector2()> point;
        int clicksA, clicksB;
    } cases[] = {
        {"A's centre", [&] { return WindowPointOf(a.GetSceneObject()); }, 1, 0},
        {"A's label, which has no handler of its own", [&] { return WindowPointOf(label.GetSceneObject()); }, 1, 0},
        {"just inside A's lower-left corner", [&] { return WindowPointOf(a.GetSceneObject(), {0.02f, 0.05f}); }, 1, 0},
        {"B's centre", [&] { return WindowPointOf(b.GetSceneObject()); }, 0, 1},
        {"the menu between the buttons", [&] { return WindowPointOf(*menu); }, 0, 0},
        {"the empty room above the menu", [&] { return Vector2{640, 20}; }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        clicksA = clicksB = 0;
        host.ClickAt(c.point());
        EXPECT_EQ(clicksA, c.clicksA);
        EXPECT_EQ(clicksB, c.clicksB);
    }
}

TEST_F(RayPointerTest, PressAndReleaseMustLandOnTheSameControl) {
    const Vector2 onA = WindowPointOf(a.GetSceneObject());
    const Vector2 onB = WindowPointOf(b.GetSceneObject());

    MoveCursor(onA);
    Press();
    EXPECT_TRUE(a.IsPointerDown());
    MoveCursor(onB);
    Frames(1);
    Release();
    EXPECT_EQ(clicksA + clicksB, 0);
    EXPECT_FALSE(a.IsPointerDown());

    // Leaving the control while held and coming back still clicks it, as a mouse does.
    MoveCursor(onA);
    Press();
    MoveCursor(onB);
    Frames(1);
    EXPECT_EQ(a.CurrentSelectionState(), Selectable::SelectionState::Normal);
    MoveCursor(onA);
    Frames(1);
    EXPECT_EQ(a.CurrentSelectionState(), Selectable::SelectionState::Pressed);
    Release();
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);
}

TEST_F(RayPointerTest, TheControlUnderTheRayShowsHighlighted) {
    using State = Selectable::SelectionState;
    MoveCursor(WindowPointOf(a.GetSceneObject()));
    Frames(1);
    EXPECT_EQ(a.CurrentSelectionState(), State::Highlighted);
    EXPECT_EQ(b.CurrentSelectionState(), State::Normal);
    EXPECT_EQ(pointer.HoveredControl(), &a);

    MoveCursor(WindowPointOf(b.GetSceneObject()));
    Frames(1);
    EXPECT_EQ(a.CurrentSelectionState(), State::Normal);
    EXPECT_EQ(b.CurrentSelectionState(), State::Highlighted);

    // A control that takes no input is not highlighted; the ray still stops on it.
    b.SetInteractable(false);
    Frames(1);
    EXPECT_FALSE(b.IsPointerInside());
    EXPECT_EQ(pointer.HoveredControl(), nullptr);
    ASSERT_TRUE(pointer.Hit());
    EXPECT_EQ(pointer.Hit()->object, &b.GetSceneObject());

    MoveCursor({640, 20});
    Frames(1);
    EXPECT_FALSE(a.IsPointerInside());
    EXPECT_FALSE(pointer.Hit());

    // A hidden menu is not hit.
    MoveCursor(WindowPointOf(a.GetSceneObject()));
    menu->SetActive(false);
    Frames(1);
    EXPECT_FALSE(pointer.Hit());
    EXPECT_FALSE(a.IsPointerInside());
}

// A control may go while the pointer is on it (a catalog tile replaced, a menu rebuilt):
// the pointer lets go of it, clicks nothing that is gone, and takes up what comes next.
TEST_F(RayPointerTest, AControlDestroyedUnderThePointerIsLetGo) {
    using State = Selectable::SelectionState;
    struct Case {
        const char* name;
        bool pressFirst;
        bool byItsOwnClick;  // else destroyed before the release
        bool scheduled;      // Destroy at the end of the frame, else DestroyImmediate
        int clicks;
    } cases[] = {
        {"destroyed while pointed at", false, false, false, 0},
        {"destroyed while pressed", true, false, false, 0},
        {"destroyed at the frame's end while pressed", true, false, true, 0},
        {"destroyed by its own click", true, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Button> doomed(&AddButton("Doomed", {0, 130}));
        int clicks = 0;
        doomed->OnClick().AddListener([&, c] {
            ++clicks;
            if (c.byItsOwnClick)
                Object::DestroyImmediate(&doomed->GetSceneObject());
        });
        Frames(1);
        const Vector2 onIt = WindowPointOf(doomed->GetSceneObject());
        MoveCursor(onIt);
        Frames(1);
        ASSERT_EQ(pointer.HoveredControl(), doomed.Get());
        if (c.pressFirst)
            Press();
        if (!c.byItsOwnClick) {
            if (c.scheduled)
                Object::Destroy(&doomed->GetSceneObject());
            else
                Object::DestroyImmediate(&doomed->GetSceneObject());
            Frames(1);
        }
        if (c.pressFirst)
            Release();
        Frames(1);
        EXPECT_FALSE(doomed) << "the test destroyed it";
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(pointer.HoveredControl(), nullptr);
        EXPECT_FALSE(pointer.Hit() && pointer.Hit()->IsUI() && pointer.Hit()->object != menu.Get())
            << "only the menu behind it is hit";

        // A control put in its place is highlighted and clicked like any other.
        Button& next = AddButton("Next", {0, 130});
        int nextClicks = 0;
        next.OnClick().AddListener([&] { ++nextClicks; });
        Frames(1);
        EXPECT_EQ(next.CurrentSelectionState(), State::Highlighted);
        host.ClickAt(onIt);
        EXPECT_EQ(nextClicks, 1);
        EXPECT_EQ(clicksA + clicksB, 0);
        Object::DestroyImmediate(&next.GetSceneObject());
        Frames(1);
    }
}

TEST_F(RayPointerTest, TheNearestTargetWins) {
    // A second canvas half-way to the menu, with a button right in front of A.
    Ref<SceneObject> front = SceneObject::Create("Front");
    front->AddComponent<Canvas>()->metresPerUnit = 0.001f;
    front->GetTransform().SetPosition({-0.4f, 1.6f, 1});
    Button& near = AddButton("Near", {0, 0}, &front->GetTransform());
    int clicksNear = 0;
    near.OnClick().AddListener([&] { ++clicksNear; });
    Frames(1);
    host.ClickAt(*host.WindowPointOf({-0.4f, 1.6f, 1}));
    EXPECT_EQ(clicksNear, 1);
    EXPECT_EQ(clicksA, 0);

    // Moved behind the menu, the menu's button is nearer.
    front->GetTransform().SetPosition({-0.4f, 1.6f, 3});
    Frames(1);
    host.ClickAt(WindowPointOf(a.GetSceneObject()));
    EXPECT_EQ(clicksNear, 1);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(RayPointerTest, AClickOnAnInputFieldPutsItsCaretWhereItWasClicked) {
    Ref<SceneObject> object = SceneObject::Create("Field", &menu->GetTransform());
    RectTransform& rect = RectTransform::Of(*object);
    rect.anchoredPosition = {0, -140};
    rect.sizeDelta = {600, 60};
    InputField& field = *object->AddComponent<InputField>();
    field.SetResetOnDeactivation(false);
    field.SetText(u"https://example.org/scene.ply");
    const int length = int(field.Text().size());
    Frames(1);

    struct Case {
        float at;  // across the field
        int least, most;
    } cases[] = {
        {0.005f, 0, 0},           // in the left padding: before the text
        {0.99f, length, length},  // past the text's end
        {0.2f, 1, length - 1},
        {0.35f, 1, length - 1},
    };
    int previous = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        field.SetCaretPosition(length / 2);
        host.ClickAt(WindowPointOf(*object, {c.at, 0.5f}));
        EXPECT_EQ(EventSystem::Current()->CurrentSelectedGameObject(), object.Get());
        EXPECT_GE(field.CaretPosition(), c.least);
        EXPECT_LE(field.CaretPosition(), c.most);
        EXPECT_EQ(field.SelectionAnchorPosition(), field.CaretPosition());
        if (c.at == 0.35f) {
            EXPECT_GT(field.CaretPosition(), previous) << "further right, further along the text";
        }
        previous = field.CaretPosition();
    }

    // A field that takes no input keeps its caret.
    field.SetInteractable(false);
    field.SetCaretPosition(3);
    host.ClickAt(WindowPointOf(*object, {0.99f, 0.5f}));
    EXPECT_EQ(field.CaretPosition(), 3);
}

TEST_F(RayPointerTest, TheGripOnATeleportAreaMovesTheRigThere) {
    // The loader's floor: a flat collider 500 m wide, a little above the ground.
    Ref<SceneObject> floor = SceneObject::Create("Floor");
    floor->AddComponent<Collider>()->size = {10, 0, 10};
    floor->GetTransform().SetPosition({0, 0.01f, 3});
    floor->GetTransform().SetLocalScale({50, 1, 50});
    floor->AddComponent<TeleportationArea>();
    Frames(1);

    // Looking down at the floor 2 m ahead, below the menu.
    host.LookAt({0.5f, 0.01f, 2});
    host.OnCursor(HostScene::kWidth / 2.0, HostScene::kHeight / 2.0);
    Frames(1);
    ASSERT_TRUE(pointer.Hit());
    ASSERT_NE(pointer.Hit()->teleportArea, nullptr);
    host.PressForOneFrame("grip");
    Frames(2);
    const Vector3 moved = rig->GetTransform().Position();
    EXPECT_NEAR(moved.x, 0.5f, 1e-3f);
    EXPECT_NEAR(moved.y, 0.01f, 1e-3f);
    EXPECT_NEAR(moved.z, 2, 1e-3f);

    // The menu stands in front of the floor behind it: no teleport through it.
    rig->GetTransform().SetPosition({0, 0, 0});
    host.LookAt({-0.4f, 1.6f, 2});
    Frames(1);
    ASSERT_TRUE(pointer.Hit());
    EXPECT_TRUE(pointer.Hit()->IsUI());
    host.PressForOneFrame("grip");
    Frames(2);
    EXPECT_EQ(rig->GetTransform().Position(), Vector3(0, 0, 0));
}

TEST_F(RayPointerTest, TheRayIsDrawnFromTheHandToWhatItHitsWithADot) {
    MoveCursor(WindowPointOf(a.GetSceneObject()));
    Frames(1);
    UIOverlay::Clear();
    pointer.Update();
    ASSERT_EQ(UIOverlay::Lines().size(), 1u);
    ASSERT_EQ(UIOverlay::Dots().size(), 1u);
    const Vector3 hand = pointer.GetTransform().Position();
    EXPECT_LT(Vector3::Distance(UIOverlay::Lines()[0].from, hand), 1e-4f);
    EXPECT_LT(Vector3::Distance(UIOverlay::Lines()[0].to, pointer.Hit()->point), 1e-4f);
    EXPECT_LT(Vector3::Distance(UIOverlay::Dots()[0].position, pointer.Hit()->point), 1e-4f);
    EXPECT_NEAR(pointer.Hit()->point.z, 2, 1e-4f);

    // Pointing at nothing: the ray runs out to its length, no dot.
    MoveCursor({640, 20});
    Frames(1);
    UIOverlay::Clear();
    pointer.Update();
    ASSERT_EQ(UIOverlay::Lines().size(), 1u);
    EXPECT_TRUE(UIOverlay::Dots().empty());
    EXPECT_NEAR(Vector3::Distance(pointer.CurrentRay().origin, UIOverlay::Lines()[0].to), pointer.maxDistance, 1e-3f);

    pointer.showRay = false;
    UIOverlay::Clear();
    pointer.Update();
    EXPECT_TRUE(UIOverlay::Empty());
}

TEST_F(RayPointerTest, ARayAimedAlongADirectionOfAnyLengthEndsWhereItMeetsWhatItHits) {
    const Vector3 origin{0.3f, 1.4f, 0.5f};
    const Vector3 towardA = CanvasLayout::WorldRect(a.GetSceneObject())->WorldPoint({0, 0}) - origin;
    for (float length : {0.25f, 1.0f, 5.0f}) {
        SCOPED_TRACE(length);
        pointer.Aim(Ray{origin, towardA.Normalized() * length});
        ASSERT_TRUE(pointer.Hit());
        EXPECT_EQ(pointer.HoveredControl(), &a);
        EXPECT_NEAR(pointer.Hit()->point.z, 2, 1e-4f) << "on the menu's plane";
        EXPECT_NEAR(pointer.Hit()->distance, towardA.Magnitude(), 1e-4f);
        EXPECT_LT(Vector3::Distance(pointer.EndPoint(), origin + towardA), 1e-4f);

        // Past everything, the ray is as long as its maximum.
        pointer.Aim(Ray{origin, Vector3{0, 1, 0} * length});
        EXPECT_FALSE(pointer.Hit());
        EXPECT_NEAR(Vector3::Distance(pointer.EndPoint(), origin), pointer.maxDistance, 1e-3f);
    }
}

// What a script does in a headset session: aim and press the right controller's pointer, turn
// the rig toward a point, shoot both eyes.

#include <gtest/gtest.h>

#include "Assets/Scripts/VRMenuController.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/CanvasLayout.h"
#include "Support/TestFolder.h"
#include "XrScriptHost.h"
#include "XrViewerSession.h"

using namespace Engine;

namespace {

bool MenuShown(XrViewerSession& session) { return session.Scene().Menu().GetSceneObject().ActiveSelf(); }

// Takes the first shown rectangle of the object. A function returning a value cannot use ASSERT,
// so a hidden object records a failure and the caller goes on with a default vector.
Vector3 CentreOf(const SceneObject& object) {
    for (const UIRect& r : CanvasLayout::ShownRects())
        if (r.object == &object)
            return r.WorldPoint(r.min + r.size * 0.5f);
    ADD_FAILURE() << object.Name() << " is not shown";
    return {};
}

} // namespace

TEST(XrScriptHostTest, AScriptPressesAimsTurnsAndShoots) {
    TestFolder folder;
    XrViewerSession session;
    ASSERT_NO_FATAL_FAILURE(session.ShowDefaultScene());
    // Gives the script one real frame per call: turns that only wait for the runtime return false
    // and are repeated. The result is false once the host should exit, which stops a script
    // waiting on a session that has ended.
    XrScriptHost script(session.Host(), [&] {
        while (!session.Host().ShouldExit())
            if (session.Turn())
                return true;
        return false;
    });

    EXPECT_FALSE(script.Press("jump")) << "not a controller button";
    ASSERT_FALSE(MenuShown(session));
    ASSERT_TRUE(script.Press("primary"));
    EXPECT_TRUE(MenuShown(session)) << "A toggles the menu";

    SceneObject* open = ViewerScene::Find("Open File Button");
    ASSERT_NE(open, nullptr);
    int clicks = 0;
    open->GetComponent<Button>()->OnClick().AddListener([&] { ++clicks; });
    script.AimAt(CentreOf(*open));
    SceneObject* pointed = script.PointedObject();
    ASSERT_NE(pointed, nullptr);
    // The ray may land on a child of the button, so a descendant counts as well.
    EXPECT_TRUE(pointed == open || pointed->GetTransform().IsChildOf(open->GetTransform())) << pointed->Name();
    // One call covers press and release, as the click is already counted when it returns.
    ASSERT_TRUE(script.Press("trigger"));
    EXPECT_EQ(clicks, 1);

    // The head is tracked: the rig turns so that the head faces the point.
    Transform& head = session.Scene().MainCamera().GetTransform();
    // Level with the head, so turning about the vertical is enough: from x = 0 the point is at x =
    // 3, and forward becomes about (1, 0, 0). The 0.99 below allows roughly 8 degrees of error.
    const Vector3 right = head.Position() + Vector3(3, 0, 0);
    script.LookAt(right);
    script.RunFrame();
    EXPECT_GT(head.Forward().x, 0.99f);

    // Unlike an unknown button name, which returns false, typing here throws.
    EXPECT_THROW(script.Type("abc"), std::runtime_error);

    script.Shot(folder / "eyes.png");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "eyes.png"));
}

/*
 * Has xdotool send real key presses to an on-screen window, then steps world and window until they
 * show in the Keyboard device, the head's position and the host's quit request.
 */
#include <gtest/gtest.h>

#include "Engine/Host/DesktopHost.h"
#include "Engine/Input/InputSystem.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/World.h"
#include "Engine/Window/Window.h"
#include "WindowTestSupport.h"

using namespace Engine;

// Needs a display (the suite runs under xvfb-run), xdotool and the Vulkan device.
TEST(HostWindowTest, ARealKeyPressArrivesAndMovesTheHead) {
    ASSERT_TRUE(Window::DisplayAvailable());
    World world;
    Ref<SceneObject> head = SceneObject::Create("Main Camera");
    head->SetTag("MainCamera");
    head->AddComponent<Camera>();
    Window window(320, 180, "Orvex host key test");
    DesktopHost host(320, 180);
    window.SetEventReceiver(&host);

    // The window is found by its title, so this text must match the one given to Window.
    const std::string id = XdoTool::WindowId("Orvex host key test");
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(XdoTool::Run("windowfocus --sync " + id));
    ASSERT_TRUE(XdoTool::Run("keydown w"));
    const bool arrived = FramesUntil(world, window, [] { return InputSystem::GetDevice("Keyboard")->Value("w") == 1; });
    // Released before the assertion, so a failure does not leave w held down on the display.
    XdoTool::Run("keyup w");
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(FramesUntil(world, window, [] { return InputSystem::GetDevice("Keyboard")->Value("w") == 0; }));
    EXPECT_GT(head->GetTransform().Position().z, 0);  // held for at least a frame: moved forward

    ASSERT_TRUE(XdoTool::Run("key Escape"));
    EXPECT_TRUE(FramesUntil(world, window, [&] { return host.QuitRequested(); }));
    // The host is declared after the window and so destroyed first; detaching it keeps the window
    // from holding a dangling receiver.
    window.SetEventReceiver(nullptr);
}

#include <gtest/gtest.h>

#include "Engine/Gpu/Graphics.h"
#include "Engine/Log/Log.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/World.h"
#include "Engine/Window/Window.h"
#include "WindowTestSupport.h"

using namespace Engine;

// Needs a display (the suite runs under xvfb-run) and the Vulkan device.
namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Window::DisplayAvailable());
        world.AddRenderHook([] { CameraRenderLoop::RenderAll(); Graphics::PresentFrame(); });
    }
    void TearDown() override { CameraRenderLoop::SetDefaultTarget(RenderTarget()); }

    Camera& AddCamera(const char* name) { return *SceneObject::Create(name)->AddComponent<Camera>(); }

    World world;
};

TEST_F(WindowTest, CamerasDrawIntoTheSwapchainFrameAfterFrame) {
    Window window(160, 90, "Orvex window test");
    ASSERT_TRUE(window.Target().IsValid());
    EXPECT_EQ(window.Target().Width(), 160u);
    EXPECT_EQ(window.Target().Height(), 90u);

    Camera& first = AddCamera("a");
    Camera& second = AddCamera("b");
    second.ClearFlags = Camera::ClearMode::Nothing;  // draws over the first camera's image
    CameraRenderLoop::SetDefaultTarget(window.Target());
    for (int frame = 0; frame < 5; ++frame) {
        window.PollEvents();
        world.Step(1.0 / 60.0);
    }
    EXPECT_NEAR(first.Aspect, 160.0f / 90.0f, 1e-5f);
    EXPECT_FALSE(window.ShouldClose());
}

// A resized window shows the whole view at the new size, not a crop of the old one.
TEST_F(WindowTest, AResizeRebuildsTheSwapchainAndTheCameraAspectFollows) {
    Window window(160, 90, "Orvex resize test");
    Camera& camera = AddCamera("camera");
    CameraRenderLoop::SetDefaultTarget(window.Target());
    world.Step(1.0 / 60.0);
    const std::string id = XdoTool::WindowId("Orvex resize test");
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(XdoTool::Run("windowsize " + id + " 320 200"));
    ASSERT_TRUE(FramesUntil(world, window, [&] { return window.Target().Width() == 320u; }));
    world.Step(1.0 / 60.0);
    EXPECT_EQ(window.Target().Height(), 200u);
    EXPECT_NEAR(camera.Aspect, 320.0f / 200.0f, 1e-5f);
    EXPECT_FALSE(window.ShouldClose());
}

// Another program destroying the window ends the run: the window asks to close, after one
// error line, instead of failing every frame from then on.
TEST_F(WindowTest, AWindowDestroyedFromOutsideAsksToClose) {
    LogCapture log;
    Window window(160, 90, "Orvex destroy test");
    AddCamera("camera");
    CameraRenderLoop::SetDefaultTarget(window.Target());
    world.Step(1.0 / 60.0);
    EXPECT_FALSE(window.ShouldClose());
    const std::string id = XdoTool::WindowId("Orvex destroy test");
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(XdoTool::Run("windowclose " + id));
    ASSERT_TRUE(FramesUntil(world, window, [&] { return window.ShouldClose(); }));
    const std::vector<std::string> errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the window of swapchain 'Orvex destroy test' is gone"), std::string::npos) << errors[0];
}

TEST_F(WindowTest, RequestCloseAsksToClose) {
    Window window(160, 90, "Orvex close test");
    EXPECT_FALSE(window.ShouldClose());
    window.RequestClose();
    EXPECT_TRUE(window.ShouldClose());
}

} // namespace

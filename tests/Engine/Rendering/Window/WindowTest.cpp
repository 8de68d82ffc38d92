/*
 * Opens a real window and lets two cameras draw into it for five world steps, each step rendering
 * all cameras and then presenting from a render hook.
 */
#include <gtest/gtest.h>

#include "Engine/Gpu/Graphics.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/World.h"
#include "Engine/Window/Window.h"

using namespace Engine;

// Needs a display (the suite runs under xvfb-run) and the Vulkan device.
TEST(WindowTest, CamerasDrawIntoTheSwapchainFrameAfterFrame) {
    ASSERT_TRUE(Window::DisplayAvailable());
    World world;
    Window window(160, 90, "Orvex window test");
    ASSERT_TRUE(window.Target().IsValid());
    EXPECT_EQ(window.Target().Width(), 160u);
    EXPECT_EQ(window.Target().Height(), 90u);

    Ref<SceneObject> a = SceneObject::Create("a");
    Camera& first = *a->AddComponent<Camera>();
    Ref<SceneObject> b = SceneObject::Create("b");
    Camera& second = *b->AddComponent<Camera>();
    second.ClearFlags = Camera::ClearMode::Nothing;  // draws over the first camera's image
    CameraRenderLoop::SetDefaultTarget(window.Target());
    world.AddRenderHook([] { CameraRenderLoop::RenderAll(); Graphics::PresentFrame(); });
    for (int frame = 0; frame < 5; ++frame) {
        window.PollEvents();
        world.Step(1.0 / 60.0);
    }
    // The default target is global, so it is reset before the window goes out of scope and takes
    // its swapchain with it.
    CameraRenderLoop::SetDefaultTarget(RenderTarget());
    // The camera takes its aspect from the target it rendered to, here 160 / 90, about 1.778.
    EXPECT_NEAR(first.Aspect, 160.0f / 90.0f, 1e-5f);
    EXPECT_FALSE(window.ShouldClose());
}

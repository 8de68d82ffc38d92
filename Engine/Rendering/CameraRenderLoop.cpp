#include "Engine/Rendering/CameraRenderLoop.h"

#include <vector>

#include "Engine/Gpu/Graphics.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/DrawQueue.h"
#include "Engine/Scene/World.h"

namespace Engine {

int CameraRenderLoop::Install(World& world) {
    return world.AddRenderHook([] {
        RenderAll();
        DrawQueue::Clear();
    });
}

void CameraRenderLoop::RenderAll() {
    // A pre-cull handler may enable or disable cameras; render the ones listed at the start.
    const std::vector<Camera*> cameras = Camera::AllCameras();
    for (Camera* camera : cameras)
        if (!camera->IsDestroyed() && camera->IsActiveAndEnabled())
            Render(*camera);
}

void CameraRenderLoop::Render(Camera& camera) {
    Camera::OnPreCull().Invoke(camera);
    const std::vector<CommandBuffer*> beforeTransparent = camera.CommandBuffers(CameraEvent::BeforeForwardAlpha);
    for (CommandBuffer* commands : beforeTransparent)
        if (!commands->Empty())
            Graphics::ExecuteCommandBuffer(*commands);
    // Transparent draws of DrawQueue::Pending() come here, in render-queue order.
}

} // namespace Engine

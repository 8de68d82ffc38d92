#pragma once

#include <vector>

#include "Engine/Gpu/RenderTarget.h"

namespace Engine {

class Camera;
struct DrawCall;
class World;

// Renders the frame's cameras one at a time, in camera order. Per camera, into its target
// (Camera::TargetTexture, else the default target; the camera's aspect follows the target):
// - without a render pipeline: the pre-cull event, culling, the command buffers attached
//   before its transparent objects, then its transparent draws;
// - with one (GraphicsSettings::RenderPipelineActive): the features' pre-cull, culling, the
//   features' passes, the passes at RenderPassEvent::BeforeRenderingTransparents, the
//   transparent draws, then the passes at AfterRenderingTransparents;
// - then, either way, the world-space UI and its overlay (UIRenderer).
// A camera's transparent draws are the DrawQueue's calls for no camera or for it, whose layer
// is in its culling mask and whose world bounds meet its frustum, in ascending render queue
// (ties in submission order). A camera with nowhere to draw runs everything but the draws.
// A draw whose shader has a preparation kernel gets it run right before, in the same
// submission, with the same values and a scratch buffer both see (DrawPreparation).
class CameraRenderLoop {
public:
    // Adds the loop to the world's frame, after the per-frame steps; returns the hook token.
    // Each frame ends by presenting the windows drawn into and emptying the DrawQueue and
    // the UIOverlay.
    static int Install(World& world);
    static void RenderAll();
    static void Render(Camera& camera);

    // Where cameras without a target draw (a window's swapchain, or an offscreen texture for
    // headless runs); none by default.
    static void SetDefaultTarget(const RenderTarget& target) { s_defaultTarget = target; }
    static const RenderTarget& DefaultTarget() { return s_defaultTarget; }

    // Frees the scratch buffers of draw preparations (Shader::SetPreparation) now; they are
    // otherwise kept from frame to frame and freed with their owner.
    static void ReleaseScratch();
    // How many are kept (for tests and diagnostics).
    static size_t ScratchCount();

    // The calls the camera would draw, in order (for tests and diagnostics).
    static std::vector<const DrawCall*> VisibleDraws(Camera& camera);

private:
    static void CollectVisible(Camera& camera);
    static void DrawVisible(Camera& camera, const RenderTarget& target);

    static inline RenderTarget s_defaultTarget;
};

} // namespace Engine

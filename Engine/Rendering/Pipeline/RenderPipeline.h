#pragma once

#include <memory>
#include <vector>

#include "Engine/Rendering/Pipeline/ContextContainer.h"
#include "Engine/Rendering/Pipeline/RenderGraph.h"
#include "Engine/Rendering/Pipeline/ScriptableRenderPass.h"
#include "Engine/Rendering/Pipeline/ScriptableRenderer.h"
#include "Engine/Rendering/Pipeline/ScriptableRendererFeature.h"

namespace Engine {

class Camera;

// The pipeline's configuration (project data): its renderer features in the order they run.
struct RenderPipelineAsset {
    std::vector<std::shared_ptr<ScriptableRendererFeature>> rendererFeatures;
};

// The render pipeline, the engine's option for rendering cameras: while one is installed,
// CameraRenderLoop calls its features per camera instead of the camera's pre-cull event and
// command buffers. One camera at a time: its pre-cull, pass collection and passes come before
// the next camera's pre-cull.
class RenderPipeline {
public:
    // Makes the asset's features (Create, in order) and sets
    // GraphicsSettings::RenderPipelineActive. Replaces a pipeline installed before.
    static void Install(RenderPipelineAsset asset);
    // Disposes the features and clears the flag; nothing when none is installed.
    static void Uninstall();
    // The installed pipeline, or null.
    static RenderPipeline* Active();

    const RenderPipelineAsset& Asset() const { return m_asset; }
    // Drops and makes the features again (Dispose, then Create), as after a configuration change.
    void RecreateFeatures();

    // The steps of one camera, in the order CameraRenderLoop calls them.
    void BeginCamera(Camera& camera, const RenderTarget& target);  // features' pre-cull
    void CollectPasses();                                           // features' AddRenderPasses
    void RunPasses(RenderPassEvent event);                          // record and execute

    ScriptableRenderer& Renderer() { return m_renderer; }
    RenderGraph& Graph() { return m_graph; }
    CameraFrameData& CameraData() { return m_cameraData; }

private:
    explicit RenderPipeline(RenderPipelineAsset asset) : m_asset(std::move(asset)) {}
    void CreateFeatures();
    void DisposeFeatures();

    RenderPipelineAsset m_asset;
    ScriptableRenderer m_renderer;
    RenderGraph m_graph;
    CameraFrameData m_cameraData;
    RenderingData m_renderingData;
    ContextContainer m_frameData;
};

} // namespace Engine

/*
 * Holds the single installed pipeline and drives its features through one camera at a time.
 * BeginCamera fills the camera data that the frame container and the rendering data both point to,
 * CollectPasses lets the features enqueue, and RunPasses records and executes the passes of one
 * event, so the calls must come in that order.
 */
#include "Engine/Rendering/Pipeline/RenderPipeline.h"

#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/GraphicsSettings.h"

namespace Engine {
namespace {
std::unique_ptr<RenderPipeline>& Installed() {
    static std::unique_ptr<RenderPipeline> s_pipeline;
    return s_pipeline;
}
} // namespace

void RenderPipeline::Install(RenderPipelineAsset asset) {
    Uninstall();
    Installed().reset(new RenderPipeline(std::move(asset)));
    GraphicsSettings::SetRenderPipelineActive(true);
    // Comes last, so a feature's Create already finds this pipeline through Active() and the flag
    // set.
    Installed()->CreateFeatures();
}

void RenderPipeline::Uninstall() {
    std::unique_ptr<RenderPipeline>& installed = Installed();
    if (!installed)
        return;
    // Features are disposed while the pipeline is still installed, so Dispose can still reach it
    // through Active().
    installed->DisposeFeatures();
    installed.reset();
    GraphicsSettings::SetRenderPipelineActive(false);
}

RenderPipeline* RenderPipeline::Active() { return Installed().get(); }

void RenderPipeline::CreateFeatures() {
    for (const auto& feature : m_asset.rendererFeatures)
        if (feature)
            feature->Create();
}

void RenderPipeline::DisposeFeatures() {
    for (const auto& feature : m_asset.rendererFeatures)
        if (feature)
            feature->Dispose();
}

void RenderPipeline::RecreateFeatures() {
    DisposeFeatures();
    CreateFeatures();
}

void RenderPipeline::BeginCamera(Camera& camera, const RenderTarget& target) {
    m_cameraData.camera = &camera;
    m_cameraData.target = target;
    m_cameraData.view = camera.WorldToCameraMatrix();
    m_cameraData.projection = camera.ProjectionMatrix();
    m_renderingData.cameraData = &m_cameraData;
    m_frameData.Set(&m_cameraData);
    m_renderer.ClearPasses();
    m_graph.Clear();
    for (const auto& feature : m_asset.rendererFeatures)
        if (feature)
            feature->OnCameraPreCull(m_renderer, m_cameraData);
}

void RenderPipeline::CollectPasses() {
    // Drops whatever was enqueued during pre-cull, so a feature has to enqueue its passes in
    // AddRenderPasses.
    m_renderer.ClearPasses();
    for (const auto& feature : m_asset.rendererFeatures)
        if (feature)
            feature->AddRenderPasses(m_renderer, m_renderingData);
}

void RenderPipeline::RunPasses(RenderPassEvent event) {
    for (ScriptableRenderPass* pass : m_renderer.ActivePasses()) {
        if (pass->renderPassEvent != event)
            continue;
        // Each pass starts from an emptied graph, so ExecutedPasses() afterwards names only what
        // the last matching pass ran.
        m_graph.Clear();
        pass->RecordRenderGraph(m_graph, m_frameData);
        m_graph.Execute();
    }
}

} // namespace Engine

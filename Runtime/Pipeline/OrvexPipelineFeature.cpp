#include "Runtime/Pipeline/OrvexPipelineFeature.h"

#include "Engine/Rendering/Pipeline/ScriptableRenderer.h"
#include "Runtime/Settings/OrvexSettings.h"
#include "Runtime/Sorting/OrvexSorter.h"

namespace Orvex {

void OrvexPipelineFeature::Create() {
    m_pass = std::make_unique<OrvexRenderPass>();
    m_pass->renderPassEvent = Engine::RenderPassEvent::BeforeRenderingTransparents;
}

void OrvexPipelineFeature::OnCameraPreCull(Engine::ScriptableRenderer&, const Engine::CameraFrameData& cameraData) {
    m_hasOrvexs = cameraData.camera && OrvexSorter::Instance().GatherOrvexsForCamera(*cameraData.camera);
}

void OrvexPipelineFeature::AddRenderPasses(Engine::ScriptableRenderer& renderer, Engine::RenderingData&) {
    // The settings are looked up only once a valid sort pass exists: a lookup may load them.
    if (!m_pass || !OrvexSorter::Instance().Valid())
        return;
    Engine::Ref<OrvexSettings> settings = OrvexSettings::Instance();
    if (!settings || !settings->Valid() || !m_hasOrvexs)
        return;
    renderer.EnqueuePass(m_pass.get());
}

void OrvexPipelineFeature::OrvexRenderPass::RecordRenderGraph(Engine::RenderGraph& renderGraph,
                                                              Engine::ContextContainer& frameData) {
    PassData* passData = nullptr;
    // The builder closes the pass when it goes out of scope, also when a step throws.
    auto builder = renderGraph.AddUnsafePass<PassData>(OrvexSorter::k_PassName, passData);
    passData->CameraData = &frameData.Get<Engine::CameraFrameData>();
    // The pass works on the renderers' own buffers, which the graph does not know.
    builder.AllowPassCulling(false);
    builder.SetRenderFunc([](PassData& data, Engine::UnsafeGraphContext& context) {
        Engine::CommandBuffer& cmd = Engine::CommandBufferHelpers::GetNativeCommandBuffer(context.cmd);
        OrvexSorter::Instance().DispatchSort(cmd, *data.CameraData->camera);
    });
}

} // namespace Orvex

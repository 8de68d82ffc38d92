#pragma once

#include <memory>

#include "Engine/Rendering/Pipeline/ContextContainer.h"
#include "Engine/Rendering/Pipeline/RenderGraph.h"
#include "Engine/Rendering/Pipeline/ScriptableRenderPass.h"
#include "Engine/Rendering/Pipeline/ScriptableRendererFeature.h"

namespace Orvex {

// The sorter's camera work inside the render pipeline: gathers the drawable renderers at
// each camera's pre-cull and enqueues a pass that records their depth keys and sorts before
// the camera's transparent objects.
class OrvexPipelineFeature : public Engine::ScriptableRendererFeature {
public:
    class OrvexRenderPass : public Engine::ScriptableRenderPass {
    public:
        // The data of one recorded graph pass.
        class PassData {
        public:
            Engine::CameraFrameData* CameraData = nullptr;
        };

        void RecordRenderGraph(Engine::RenderGraph& renderGraph, Engine::ContextContainer& frameData) override;
    };

    void Create() override;
    void OnCameraPreCull(Engine::ScriptableRenderer& renderer, const Engine::CameraFrameData& cameraData) override;
    void AddRenderPasses(Engine::ScriptableRenderer& renderer, Engine::RenderingData& renderingData) override;
    void Dispose() override { m_pass.reset(); }

    // For tests and diagnostics.
    const OrvexRenderPass* Pass() const { return m_pass.get(); }
    bool HasOrvexs() const { return m_hasOrvexs; }

private:
    std::unique_ptr<OrvexRenderPass> m_pass;
    bool m_hasOrvexs = false;
};

} // namespace Orvex

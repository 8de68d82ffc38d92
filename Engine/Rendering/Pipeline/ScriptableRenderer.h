#pragma once

#include <stdexcept>
#include <vector>

#include "Engine/Rendering/Pipeline/ScriptableRenderPass.h"

namespace Engine {

struct CameraFrameData;

// What AddRenderPasses sees of the camera being rendered.
struct RenderingData {
    CameraFrameData* cameraData = nullptr;
};

// The pipeline's renderer of one camera at a time: the passes enqueued for it.
class ScriptableRenderer {
public:
    // The pass runs at its event for the camera being prepared; the caller keeps it alive.
    void EnqueuePass(ScriptableRenderPass* pass) {
        if (!pass)
            throw std::invalid_argument("ScriptableRenderer::EnqueuePass(): no pass");
        m_passes.push_back(pass);
    }
    const std::vector<ScriptableRenderPass*>& ActivePasses() const { return m_passes; }
    void ClearPasses() { m_passes.clear(); }

private:
    std::vector<ScriptableRenderPass*> m_passes;
};

} // namespace Engine

#pragma once

namespace Engine {

// Engine-wide rendering settings.
class GraphicsSettings {
public:
    // Whether a render pipeline is installed; false unless one is.
    static bool RenderPipelineActive() { return s_renderPipelineActive; }
    static void SetRenderPipelineActive(bool active) { s_renderPipelineActive = active; }

private:
    static inline bool s_renderPipelineActive = false;
};

} // namespace Engine

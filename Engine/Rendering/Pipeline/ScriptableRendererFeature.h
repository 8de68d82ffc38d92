#pragma once

namespace Engine {

class ScriptableRenderer;
struct CameraFrameData;
struct RenderingData;

// A feature of the pipeline's renderer, listed in the pipeline's configuration. The pipeline
// calls, in this order: Create when it makes (or re-makes) the feature; for every camera it
// renders, OnCameraPreCull before culling and AddRenderPasses when it collects the camera's
// passes; Dispose when it drops the feature.
class ScriptableRendererFeature {
public:
    virtual ~ScriptableRendererFeature() = default;

    virtual void Create() = 0;
    virtual void OnCameraPreCull(ScriptableRenderer&, const CameraFrameData&) {}
    virtual void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) = 0;
    virtual void Dispose() {}
};

} // namespace Engine

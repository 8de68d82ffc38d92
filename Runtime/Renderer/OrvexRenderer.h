#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/Core/Ref.h"
#include "Engine/Scene/Component.h"
#include "Runtime/Assets/OrvexAsset.h"
#include "Runtime/Cutouts/OrvexCutout.h"
#include "Runtime/Renderer/OrvexRendererImpl.h"
#include "Runtime/Renderer/OrvexSortMode.h"
#include "Runtime/Sorting/IOrvex.h"

namespace Orvex {

// Draws one splat asset. A changed asset, or ReloadAsset, is taken up in the next per-frame
// step; a destroyed asset counts as none. Registered with the sorter while enabled.
class OrvexRenderer : public Engine::Component, public IOrvex {
public:
    using OrvexSortMode = Orvex::OrvexSortMode;

    Engine::Ref<Orvex::OrvexAsset> OrvexAsset;
    int32_t SHDegree = 3;    // 0..3; the draw uses the smaller of this and the asset's bands
    uint32_t RenderOrder = 0; // hidden in the inspector
    float Brightness = 1;
    // Improves rendering speed by shrinking Gaussian splats while trying to keep the impact on
    // visual quality as small as possible.
    float SplatDownscaleFactor = 0; // 0..1
    bool GammaToLinear = false;
    bool AsyncUpload = false;
    bool RenderBeforeUploadComplete = true;
    // Does cutouts update the Orvex world bounds? (Costly on moving cutouts)
    bool CutoutsUpdateBounds = true;
    OrvexSortMode SortMode = OrvexSortMode::Always;
    uint32_t SortRefreshRate = 1;    // hidden in the inspector
    uint32_t CutoutsRefreshRate = 1; // hidden in the inspector

    // Can be sorted and drawn now.
    bool Valid() const override;
    // Splats on the GPU so far; 0 while nothing is bound.
    uint32_t SplatCount() const;
    // Makes the next per-frame step take the current asset up again.
    void ReloadAsset() { m_prevAsset = nullptr; }
    // The next evaluation sorts and re-evaluates cutouts.
    void ForceRefresh();
    // The enabled cutouts that target this renderer, in registration order.
    std::vector<OrvexCutout*> Cutouts() const;

    // Accessors of the GPU state; only while it exists.
    uint32_t RemainingCount() const override { return m_renderer->m_remainingCount; }
    void SetRemainingCount(uint32_t count) { m_renderer->m_remainingCount = count; }
    ISorterResource* SorterResource() override { return m_renderer->SorterResource.get(); }
    bool ComputeSortRequired() const override { return m_renderer->ComputeSortRequired; }
    bool ComputeCutoutsRequired() const { return m_renderer->ComputeCutoutsRequired; }
    const Engine::Bounds& Bounds() const { return m_renderer->m_bounds; }
    void SetBounds(const Engine::Bounds& bounds) { m_renderer->m_bounds = bounds; }
    void ComputeDepth(Engine::CommandBuffer& cmd, const Engine::Matrix4x4& matrixMv) override;

    Engine::Transform& OrvexTransform() override { return GetTransform(); }
    bool OrvexActiveAndEnabled() const override { return IsActiveAndEnabled(); }

    // The GPU state, none until the first binding; for tests and diagnostics.
    OrvexRendererImpl* GpuState() const { return m_renderer.get(); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnValidate() override { ForceRefresh(); }

private:
    Engine::Ref<Orvex::OrvexAsset> m_prevAsset;
    std::unique_ptr<OrvexRendererImpl> m_renderer;
};

} // namespace Orvex

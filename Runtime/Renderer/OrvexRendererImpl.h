#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Engine/Core/Ref.h"
#include "Engine/Gpu/GraphicsBuffer.h"
#include "Engine/Math/Bounds.h"
#include "Engine/Math/Matrix4x4.h"
#include "Engine/Rendering/MaterialPropertyBlock.h"
#include "Runtime/Cutouts/OrvexCutout.h"
#include "Runtime/Renderer/OrvexSortMode.h"

namespace Engine {
class CommandBuffer;
class Transform;
} // namespace Engine

namespace Orvex {

class OrvexAsset;
class OrvexResource;
class ISorterResource;

// What one renderer keeps on the GPU and from frame to frame: its order buffer and sort
// buffers, the cutout evaluation's buffers and records, the refresh counters with each
// camera's pose at its last refresh, and the surviving count and draw bounds. Main thread.
class OrvexRendererImpl {
public:
    static const int k_orderBuffer;       // "_OrderBuffer"
    static const int k_matrixM;           // "_MATRIX_M"
    static const int k_splatInstanceSize; // "_SplatInstanceSize"
    static const int k_splatCount;        // "_SplatCount"
    static const int k_gammaToLinear;     // "_GammaToLinear"
    static const int k_shDegree;          // "_SHDegree"
    static const int k_brightness;        // "_Brightness"
    static const int k_scaleFactor;       // "_ScaleFactor"

    explicit OrvexRendererImpl(uint32_t splatCount);
    ~OrvexRendererImpl();
    OrvexRendererImpl(const OrvexRendererImpl&) = delete;
    OrvexRendererImpl& operator=(const OrvexRendererImpl&) = delete;

    // Keeps the buffers when the count is the same; otherwise makes them anew.
    void RecreateResources(uint32_t splatCount);
    // Takes the asset's shared resource, binds its buffers for the draw, starts its upload.
    void BindOrvexAsset(OrvexAsset& orvexAsset, bool asyncUpload);
    void ReleaseOrvexAsset();
    // Releases the resource and frees the buffers; counters, camera memory and records stay.
    void Dispose();
    void ForceRefresh();

    // Decides whether this frame sorts and whether it evaluates cutouts. Rates arrive
    // already decremented (a rate of 0 as 4294967295).
    void EvaluateRefreshRequired(OrvexSortMode mode, uint32_t sortRefreshRate, uint32_t cutoutsRefreshRate);
    void RefreshOnCameraMove();
    // Brings the surviving count and bounds up to date; runs the surviving-order pass when
    // cutouts are due and their records or the uploaded count changed.
    void DispatchInitOrder(const std::vector<OrvexCutout*>& cutouts, const Engine::Matrix4x4& matrixWorld,
                           bool cutoutsUpdateBounds);
    // Submits the instanced draw of the surviving splats.
    void Render(const Engine::Transform& transform, int32_t layer, bool gammaToLinear, int32_t shDegree,
                float brightness, float scaleFactor, uint32_t renderOrder);
    void ComputeDepth(Engine::CommandBuffer& cmd, const Engine::Matrix4x4& matrixMv);

    uint32_t ExtractOrderSize(const Engine::GraphicsBuffer& orderBuffer);
    Engine::Bounds ExtractBounds();

    uint32_t SplatCount = 0; // what OrderBuffer and SorterResource were made for
    Engine::MaterialPropertyBlock m_propertyBlock;
    Engine::Ref<OrvexAsset> m_orvexAsset;
    uint32_t m_remainingCount = 0;
    Engine::Bounds m_bounds;
    int32_t m_orvexAssetID = 0;
    std::shared_ptr<Orvex::OrvexResource> OrvexResource;
    Engine::GraphicsBuffer OrderBuffer;
    Engine::GraphicsBuffer CutoutsBuffer;
    Engine::GraphicsBuffer OrderSizeBuffer;
    Engine::GraphicsBuffer BoundsBuffer;
    std::unique_ptr<ISorterResource> SorterResource;
    uint32_t m_framesBeforeRecomputeSort = 0;
    uint32_t m_sortsBeforeRecomputeCutouts = 0;
    bool ComputeSortRequired = true;
    bool ComputeCutoutsRequired = true;
    // Camera instance identifier -> (world position, Euler angles) at its last refresh.
    std::map<int32_t, std::pair<Engine::Vector3, Engine::Vector3>> m_prevCamTransforms;
    std::vector<OrvexCutout::ShaderData> m_cutoutsData;
    uint32_t m_prevSplatCount = 0;

private:
    void CreateResources(uint32_t splatCount);
    void CreatePropertyBlock();
    bool SameRecords(const std::vector<OrvexCutout::ShaderData>& records) const;
};

} // namespace Orvex

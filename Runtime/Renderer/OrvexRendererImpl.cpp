/*
 * Owns the GPU buffers of one renderer and carries them through each frame. Binding an asset
 * fetches its shared resource and starts the upload; after that, EvaluateRefreshRequired sets the
 * sort and cutout flags, DispatchInitOrder settles which splats remain and their bounds, and
 * Render draws that many. The remaining count and local bounds are the state these steps share, so
 * they must run in this order. ComputeDepth is separate and records into a command buffer given by
 * the caller.
 */
#include "Runtime/Renderer/OrvexRendererImpl.h"

#include <algorithm>
#include <cmath>

#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/DrawQueue.h"
#include "Engine/Scene/SceneObject.h"
#include "Runtime/Assets/OrvexAsset.h"
#include "Runtime/Core/OrvexUtils.h"
#include "Runtime/Resources/OrvexResource.h"
#include "Runtime/Resources/OrvexResourceManager.h"
#include "Runtime/Settings/OrvexSettings.h"
#include "Runtime/Sorting/OrvexSorter.h"

namespace Orvex {

using Engine::GraphicsBuffer;
using Engine::ShaderParams;

// Names are resolved to IDs once, so the setters in Render need no string lookups.
const int OrvexRendererImpl::k_orderBuffer = ShaderParams::PropertyToID("_OrderBuffer");
const int OrvexRendererImpl::k_matrixM = ShaderParams::PropertyToID("_MATRIX_M");
const int OrvexRendererImpl::k_splatInstanceSize = ShaderParams::PropertyToID("_SplatInstanceSize");
const int OrvexRendererImpl::k_splatCount = ShaderParams::PropertyToID("_SplatCount");
const int OrvexRendererImpl::k_gammaToLinear = ShaderParams::PropertyToID("_GammaToLinear");
const int OrvexRendererImpl::k_shDegree = ShaderParams::PropertyToID("_SHDegree");
const int OrvexRendererImpl::k_brightness = ShaderParams::PropertyToID("_Brightness");
const int OrvexRendererImpl::k_scaleFactor = ShaderParams::PropertyToID("_ScaleFactor");

OrvexRendererImpl::OrvexRendererImpl(uint32_t splatCount) : SplatCount(splatCount) {
    CreateResources(splatCount);
    CreatePropertyBlock();
}

OrvexRendererImpl::~OrvexRendererImpl() { Dispose(); }

void OrvexRendererImpl::CreateResources(uint32_t n) {
    // One 4-byte entry per splat. The Append target provides the hidden counter that
    // ExtractOrderSize relies on.
    OrderBuffer = GraphicsBuffer(GraphicsBuffer::Target::Append, n, 4, "OrderBuffer");
    SorterResource = OrvexSorter::Instance().CreateSorterResource(n, OrderBuffer);
    // Forgetting the old records makes SameRecords fail for the next non-empty cutout list, so the
    // new order buffer gets filled.
    m_cutoutsData.clear();
    CutoutsBuffer = GraphicsBuffer();
    OrderSizeBuffer = GraphicsBuffer(GraphicsBuffer::Target::IndirectArguments, 1, 4, "OrderSizeBuffer");
    BoundsBuffer = GraphicsBuffer(GraphicsBuffer::Target::Structured, 6, 4, "BoundsBuffer");
}

// The block refers to one particular buffer, so this has to follow every CreateResources.
void OrvexRendererImpl::CreatePropertyBlock() { m_propertyBlock.SetBuffer(k_orderBuffer, OrderBuffer); }

void OrvexRendererImpl::RecreateResources(uint32_t n) {
    // The order and sorter buffers are sized by splat count, so an asset with an equal count
    // reuses them.
    if (n == SplatCount)
        return;
    Dispose();
    SplatCount = n;
    CreateResources(n);
    CreatePropertyBlock();
}

void OrvexRendererImpl::BindOrvexAsset(OrvexAsset& orvexAsset, bool asyncUpload) {
    m_orvexAsset = &orvexAsset;
    m_orvexAssetID = orvexAsset.GetInstanceID();
    // The resource must be in place before the next steps, which bind it to the property block and
    // fill it.
    OrvexResource = OrvexResourceManager::Get(orvexAsset);
    orvexAsset.SetupMaterialPropertyBlock(m_propertyBlock, *OrvexResource);
    if (asyncUpload)
        orvexAsset.UploadDataAsync(OrvexResource);
    else
        orvexAsset.UploadData(*OrvexResource);
}

// Goes by the stored ID rather than the asset, which may already be destroyed. Zeroing the ID
// keeps a repeated call from releasing the former asset twice.
void OrvexRendererImpl::ReleaseOrvexAsset() {
    OrvexResourceManager::Release(m_orvexAssetID);
    OrvexResource.reset();
    m_orvexAsset = nullptr;
    m_orvexAssetID = 0;
}

// Can run twice on one object, from OnDisable and again from the destructor, so it leaves empty
// handles and null pointers behind.
void OrvexRendererImpl::Dispose() {
    ReleaseOrvexAsset();
    OrderBuffer.Dispose();
    OrderBuffer = GraphicsBuffer();
    if (SorterResource) {
        SorterResource->Dispose();
        SorterResource.reset();
    }
    for (GraphicsBuffer* buffer : {&CutoutsBuffer, &OrderSizeBuffer, &BoundsBuffer}) {
        buffer->Dispose();
        *buffer = GraphicsBuffer();
    }
}

// Zeroed countdowns make the next EvaluateRefreshRequired set both flags.
void OrvexRendererImpl::ForceRefresh() {
    m_framesBeforeRecomputeSort = 0;
    m_sortsBeforeRecomputeCutouts = 0;
}

// Two nested countdowns: the first counts frames between sorts, the second counts sorts between
// cutout updates. In a mode that uses both, with rates 2 and 1, sorts fall on frames 0, 3 and 6,
// and cutouts are evaluated on frames 0 and 6.
void OrvexRendererImpl::EvaluateRefreshRequired(OrvexSortMode mode, uint32_t sortRefreshRate,
                                                uint32_t cutoutsRefreshRate) {
    // Runs before the countdowns are read, so a camera move takes effect in this very call,
    // whatever the mode.
    RefreshOnCameraMove();
    ComputeSortRequired = false;
    ComputeCutoutsRequired = false;
    if (m_framesBeforeRecomputeSort != 0) {
        --m_framesBeforeRecomputeSort;
        return;
    }
    ComputeSortRequired = true;
    m_framesBeforeRecomputeSort = mode == OrvexSortMode::Always ? 0 : sortRefreshRate;
    if (m_sortsBeforeRecomputeCutouts != 0) {
        --m_sortsBeforeRecomputeCutouts;
        return;
    }
    // Modes 0 and 1 evaluate the cutouts at every sort; only higher ones use the cutout rate.
    m_sortsBeforeRecomputeCutouts = static_cast<uint32_t>(mode) < 2 ? 0 : cutoutsRefreshRate;
    ComputeCutoutsRequired = true;
}

// Compares each camera with its pose at the last refresh it caused, not with the previous frame,
// so slow drift adds up: at a threshold of 0.2, steps of 0.15 trigger on the second one, at 0.3. A
// camera not seen before counts as moved.
void OrvexRendererImpl::RefreshOnCameraMove() {
    Engine::Ref<OrvexSettings> settings = OrvexSettings::Instance();
    const float translation = settings ? settings->CameraTranslationRefreshTreshold : 0.2f;
    const float rotation = settings ? settings->CameraRotationRefreshTreshold : 10.0f;
    for (Engine::Camera* camera : Engine::Camera::AllCameras()) {
        const Engine::Transform& t = camera->GetTransform();
        const Engine::Vector3 position = t.Position();
        const Engine::Vector3 euler = t.EulerAngles();
        auto it = m_prevCamTransforms.find(camera->GetInstanceID());
        // Euler angles compare as a plain vector: a small turn across 0/360 counts as a move.
        const bool moved = it == m_prevCamTransforms.end() ||
                           Engine::Vector3::Distance(position, it->second.first) > translation ||
                           Engine::Vector3::Distance(euler, it->second.second) > rotation;
        if (moved) {
            m_prevCamTransforms[camera->GetInstanceID()] = {position, euler};
            ForceRefresh();
        }
    }
}

// Matrices are compared column by column with a tolerance: a column may differ by a distance of
// just under 1e-5. One element off by 0.001 gives a square of 1e-6, far above the limit. Inactive
// records have zeroed matrices, so moving a disabled cutout changes nothing.
bool OrvexRendererImpl::SameRecords(const std::vector<OrvexCutout::ShaderData>& records) const {
    if (records.size() != m_cutoutsData.size())
        return false;
    constexpr float kEpsilon = 9.99999944e-11f;
    for (size_t i = 0; i < records.size(); ++i) {
        const OrvexCutout::ShaderData& a = records[i];
        const OrvexCutout::ShaderData& b = m_cutoutsData[i];
        if (a.typeAndFlags != b.typeAndFlags)
            return false;
        for (int c = 0; c < 4; ++c) {
            float squared = 0;
            for (int r = 0; r < 4; ++r) {
                const float d = a.matrix[c * 4 + r] - b.matrix[c * 4 + r];
                squared += d * d;
            }
            if (!(squared < kEpsilon)) // a NaN makes them unequal
                return false;
        }
    }
    return true;
}

// Settles the remaining count and bounds for Render. Without cutouts these come straight from the
// resource and the asset; otherwise the order is rebuilt on the GPU and the results are read back,
// but only when something changed.
void OrvexRendererImpl::DispatchInitOrder(const std::vector<OrvexCutout*>& cutouts, const Engine::Matrix4x4& matrixWorld,
                                          bool cutoutsUpdateBounds) {
    if (cutouts.empty()) {
        SorterResource->SetInitialized(false);
        // Without this, adding the same cutout again would look unchanged and skip the rebuild.
        m_cutoutsData.clear();
        m_remainingCount = OrvexResource->UploadedCount;
        m_bounds = m_orvexAsset->Bounds;
        return;
    }
    // The count and bounds of the last evaluation stay in force.
    if (!ComputeCutoutsRequired)
        return;
    SorterResource->SetInitialized(true);
    std::vector<OrvexCutout::ShaderData> records;
    records.reserve(cutouts.size());
    for (OrvexCutout* cutout : cutouts)
        records.push_back(cutout->GetShaderData(matrixWorld));
    // The uploaded count matters too: during an asynchronous upload it grows while the cutouts
    // stand still, and the new splats must enter the order.
    if (SameRecords(records) && m_prevSplatCount == OrvexResource->UploadedCount)
        return;
    m_cutoutsData = std::move(records);
    m_prevSplatCount = OrvexResource->UploadedCount;
    CutoutsBuffer = m_orvexAsset->UpdateCutoutsBuffer(CutoutsBuffer, m_cutoutsData);
    if (cutoutsUpdateBounds)
        m_orvexAsset->UpdateBoundsBuffer(BoundsBuffer);
    m_orvexAsset->InitOrder(*SorterResource, *OrvexResource, cutoutsUpdateBounds);
    // Read back only after InitOrder, as the count and bounds belong to the order it builds.
    m_remainingCount = ExtractOrderSize(SorterResource->OrderBuffer());
    m_bounds = cutoutsUpdateBounds ? ExtractBounds() : m_orvexAsset->Bounds;
}

uint32_t OrvexRendererImpl::ExtractOrderSize(const GraphicsBuffer& orderBuffer) {
    // The append counter is not part of the buffer's data, so it is first copied into a buffer
    // that GetData can read.
    GraphicsBuffer::CopyCount(orderBuffer, OrderSizeBuffer, 0);
    uint32_t size = 0;
    OrderSizeBuffer.GetData(&size, 0, 1);
    return size;
}

// The six words are the minimum x, y, z and then the maximum, stored as sortable keys. A range of
// -1 to 3 on one axis gives extent 2 and center 1.
Engine::Bounds OrvexRendererImpl::ExtractBounds() {
    uint32_t words[6];
    BoundsBuffer.GetData(words, 0, 6);
    const Engine::Vector3 lo(OrvexUtils::SortableUintToFloat(words[0]), OrvexUtils::SortableUintToFloat(words[1]),
                             OrvexUtils::SortableUintToFloat(words[2]));
    const Engine::Vector3 hi(OrvexUtils::SortableUintToFloat(words[3]), OrvexUtils::SortableUintToFloat(words[4]),
                             OrvexUtils::SortableUintToFloat(words[5]));
    Engine::Vector3 extents = (hi - lo) * 0.5f;
    const Engine::Vector3 center = lo + extents;
    const float squared = extents.x * extents.x + extents.y * extents.y + extents.z * extents.z;
    // Replaces a box whose half-diagonal is under 0.1, so a tiny or single-point result keeps some
    // volume. Extents of 0.05 on each axis sum to 0.0075 and are replaced; a long flat box such as
    // (1, 0, 0) stays.
    if (static_cast<double>(squared) < 0.01)
        extents = {0.1f, 0.1f, 0.1f};
    return Engine::Bounds(center, extents);
}

// Expects a bound asset and existing settings, both of which OrvexRenderer::Update checks
// beforehand.
void OrvexRendererImpl::Render(const Engine::Transform& transform, int32_t layer, bool gammaToLinear, int32_t shDegree,
                               float brightness, float scaleFactor, uint32_t renderOrder) {
    if (m_remainingCount == 0)
        return;
    Engine::Ref<OrvexSettings> settings = OrvexSettings::Instance();
    m_propertyBlock.SetInt(k_splatCount, static_cast<int>(m_remainingCount));
    m_propertyBlock.SetInt(k_gammaToLinear, gammaToLinear ? 1 : 0);
    m_propertyBlock.SetInt(k_splatInstanceSize, static_cast<int>(settings->SplatInstanceSize));
    // An asset with 2 bands is drawn with 2 even if 3 are asked for.
    m_propertyBlock.SetInt(k_shDegree, std::min<int32_t>(m_orvexAsset->SHBands, shDegree));
    m_propertyBlock.SetFloat(k_brightness, brightness);
    m_propertyBlock.SetFloat(k_scaleFactor, scaleFactor);
    m_propertyBlock.SetMatrix(k_matrixM, transform.LocalToWorldMatrix());

    const std::vector<Engine::Ref<Engine::Material>>& row = m_orvexAsset->Materials();
    // The clamp is to MaxRenderOrder - 1; a row built before MaxRenderOrder grew is shorter,
    // and with MaxRenderOrder 0 there is no material at all.
    const uint32_t index = std::min(renderOrder, settings->MaxRenderOrder - 1u);
    // This also catches the wrapped index that a MaxRenderOrder of 0 produces above.
    if (settings->MaxRenderOrder == 0 || row.empty())
        return;
    // With order 7, MaxRenderOrder 4 and a row of 2, index is 3 and the last material, row[1], is
    // used.
    Engine::RenderParams params(row[std::min<size_t>(index, row.size() - 1)]);
    // m_bounds is local, so the world box is derived at each draw and follows the object even when
    // the cutouts were not re-evaluated.
    params.worldBounds = OrvexUtils::CalcWorldBounds(m_bounds, transform);
    params.matProps = m_propertyBlock;
    params.layer = layer;
    // Each instance covers SplatInstanceSize splats, and a partly filled last one still has to be
    // drawn: 1000 splats at 128 each need 8. The exact number travels in _SplatCount.
    const int instances = static_cast<int>(
        std::ceil(static_cast<float>(m_remainingCount) / static_cast<float>(settings->SplatInstanceSize)));
    Engine::DrawQueue::RenderMeshInstanced(params, settings->Mesh(), 0, instances);
}

// Needs a bound asset, since it uses the asset, its resource and the sorter buffers without
// checks.
void OrvexRendererImpl::ComputeDepth(Engine::CommandBuffer& cmd, const Engine::Matrix4x4& matrixMv) {
    m_orvexAsset->ComputeDepth(cmd, matrixMv, *SorterResource, *OrvexResource);
}

} // namespace Orvex

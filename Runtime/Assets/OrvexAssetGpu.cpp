// The GPU operations that both layouts share: material lookup, the two upload roads, the
// depth and surviving-order dispatches and the cutout and bounds buffers of that pass.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "Engine/Gpu/CommandBuffer.h"
#include "Engine/Gpu/ComputeProgram.h"
#include "Engine/Gpu/GraphicsBuffer.h"
#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Rendering/Material.h"
#include "Engine/Scene/World.h"
#include "Runtime/Assets/OrvexAsset.h"
#include "Runtime/Core/OrvexUtils.h"
#include "Runtime/Resources/OrvexResource.h"
#include "Runtime/Settings/OrvexSettings.h"
#include "Runtime/Sorting/ISorterResource.h"

namespace Orvex {

// The handles are looked up once, during static initialisation, so the binds below pass integers
// instead of names.
const int OrvexAsset::k_boundsBuffer = Engine::ShaderParams::PropertyToID("_BoundsBuffer");
const int OrvexAsset::k_cutoutsBuffer = Engine::ShaderParams::PropertyToID("_CutoutsBuffer");
const int OrvexAsset::k_cutoutsCount = Engine::ShaderParams::PropertyToID("_CutoutsCount");
const int OrvexAsset::k_splatCount = Engine::ShaderParams::PropertyToID("_SplatCount");
const int OrvexAsset::k_matrixMv = Engine::ShaderParams::PropertyToID("_MatrixMV");
const int OrvexAsset::k_depthBuffer = Engine::ShaderParams::PropertyToID("_DepthBuffer");
const int OrvexAsset::k_orderBuffer = Engine::ShaderParams::PropertyToID("_OrderBuffer");

Orvex::OrvexMaterial& OrvexAsset::OrvexMaterial() const {
    Engine::Ref<OrvexSettings> settings = OrvexSettings::Instance();
    if (!settings)
        throw std::runtime_error("OrvexAsset::OrvexMaterial(): no settings object");
    // The enum value is the list index, so a Spark asset (1) needs a list of at least two entries
    // with the second one set.
    const auto index = static_cast<size_t>(Compression());
    if (index >= settings->Materials.size() || !settings->Materials[index])
        throw std::runtime_error("OrvexAsset::OrvexMaterial(): no material set for compression mode " +
                                 std::to_string(index));
    return *settings->Materials[index];
}

const std::vector<Engine::Ref<Engine::Material>>& OrvexAsset::Materials() const {
    const Orvex::OrvexMaterial::Grid& grid = OrvexMaterial().Materials();
    // The row number is the band count itself: an asset with 3 bands reads row 3, so the grid must
    // have four rows to serve it.
    if (SHBands >= grid.size())
        throw std::out_of_range("OrvexAsset::Materials(): no material row for " + std::to_string(SHBands) + " SH bands");
    return grid[SHBands];
}

void OrvexAsset::UploadData(OrvexResource& resource) {
    if (resource.Uploaded)
        return;
    _UploadData(resource);
    // Set only after the copy has succeeded: if _UploadData throws, the flag and the count keep
    // their old values and a later call tries again.
    resource.Uploaded = true;
    resource.UploadedCount = SplatCount;
}

void OrvexAsset::UploadDataAsync(const std::shared_ptr<OrvexResource>& resource) {
    if (resource->Uploaded)
        return;
    // Set before the task starts, unlike in UploadData, so that a second call while batches are
    // still running starts nothing. It therefore means "started" here, and UploadedCount tells how
    // far the upload has come. A failed batch leaves it set, so the upload isn't restarted.
    resource->Uploaded = true;
    // Owned by no component: nothing cancels an upload once started.
    Engine::World::Current().Tasks().Start(_UploadDataAsync(resource, weak_from_this().lock()), 0);
}

void OrvexAsset::_UploadData(OrvexResource& resource) {
    UploadRange(resource, 0, SplatCount, (std::string(LayoutName()) + "::_UploadData()").c_str());
}

// The parameters are taken by value because the coroutine outlives the call: its frame keeps its
// own shared pointers across the frames it waits. The second one is unnamed since it is only held,
// never read.
Engine::Task OrvexAsset::_UploadDataAsync(std::shared_ptr<OrvexResource> resource,
                                          std::shared_ptr<const Engine::Object>) {
    try {
        const std::string caller = std::string(LayoutName()) + "::_UploadDataAsync()";
        while (resource->UploadedCount < SplatCount) {
            Engine::Ref<OrvexSettings> settings = OrvexSettings::Instance();
            if (!settings)
                throw std::runtime_error("no settings object");
            // The last batch is cut to what remains: 2500 splats in batches of 1000 go up as 1000,
            // 1000 and 500. The settings are fetched anew each step, so a changed batch size
            // applies from the next batch.
            const uint32_t k = std::min(settings->UploadBatchSize, SplatCount - resource->UploadedCount);
            UploadRange(*resource, resource->UploadedCount, k, caller.c_str());
            // Advanced only once the batch is in the buffers, because the depth and
            // surviving-order dispatches between two batches take this count as the number of
            // usable splats.
            resource->UploadedCount += k;
            co_await Engine::NextFrame{};
        }
    } catch (...) {
        // A failed batch ends the upload; the splats uploaded before it stay usable.
    }
}

void OrvexAsset::FindInitOrderKernel(const char* caller) {
    const int kernel = OrvexMaterial().InitOrderShader.FindKernel("InitOrder");
    if (kernel < 0)
        throw std::runtime_error(std::string(caller) + ": the surviving-order program has no kernel \"InitOrder\"");
    // Stored after the check, so a failed lookup keeps the previous index. InitOrder,
    // UpdateCutoutsBuffer and UpdateBoundsBuffer all bind to this index, so the lookup has to come
    // before them.
    m_kernelInitOrder = kernel;
}

void OrvexAsset::ComputeDepth(Engine::CommandBuffer& cmd, const Engine::Matrix4x4& matrixMv,
                              ISorterResource& sorterResource, OrvexResource& resource) {
    const Engine::GraphicsBuffer& positions =
        PositionBuffer(resource, (std::string(LayoutName()) + "::ComputeDepth()").c_str());
    const Engine::ComputeProgram& program = OrvexMaterial().CalcDepthShader;
    cmd.SetComputeIntParam(program, k_splatCount, static_cast<int32_t>(resource.UploadedCount));
    cmd.SetComputeMatrixParam(program, k_matrixMv, matrixMv);
    cmd.SetComputeBufferParam(program, 0, PositionBufferId(), positions);
    cmd.SetComputeBufferParam(program, 0, k_depthBuffer, sorterResource.InputKeys());
    cmd.SetComputeBufferParam(program, 0, k_orderBuffer, sorterResource.OrderBuffer());
    // One group for each started block of 1024 splats: 2500 uploaded splats give 3 groups.
    cmd.DispatchCompute(program, 0, OrvexUtils::DivRoundUp(resource.UploadedCount, 1024), 1u, 1u);
}

// Binds the order and position buffers only. The cutouts, their count and the bounds buffer must
// already be bound through UpdateCutoutsBuffer and UpdateBoundsBuffer. The program belongs to the
// layout's material set, which other assets of the layout use too, so its parameters are set again
// before each dispatch.
void OrvexAsset::InitOrder(ISorterResource& sorterResource, OrvexResource& resource, bool updateBounds) {
    const Engine::GraphicsBuffer& positions =
        PositionBuffer(resource, (std::string(LayoutName()) + "::InitOrder()").c_str());
    Engine::ComputeProgram& program = OrvexMaterial().InitOrderShader;
    Engine::GraphicsBuffer order = sorterResource.OrderBuffer();
    // The buffer's counter keeps its value between dispatches; without the reset this pass would
    // carry on from where the last one ended.
    order.SetCounterValue(0);
    program.SetInt(k_splatCount, static_cast<int32_t>(resource.UploadedCount));
    program.SetBuffer(m_kernelInitOrder, k_orderBuffer, order);
    program.SetBuffer(m_kernelInitOrder, PositionBufferId(), positions);
    program.SetKeyword("UPDATE_BOUNDS", updateBounds);
    program.Dispatch(m_kernelInitOrder, OrvexUtils::DivRoundUp(resource.UploadedCount, 1024));
}

Engine::GraphicsBuffer OrvexAsset::UpdateCutoutsBuffer(const Engine::GraphicsBuffer& cutoutsBuffer,
                                                       const std::vector<OrvexCutout::ShaderData>& cutoutsData) {
    Engine::ComputeProgram& program = OrvexMaterial().InitOrderShader;
    // A buffer can't have zero elements, so an empty list still gets one. That element is left
    // unwritten, and the count bound below is the true 0.
    const uint32_t count = std::max<uint32_t>(static_cast<uint32_t>(cutoutsData.size()), 1u);
    Engine::GraphicsBuffer buffer = cutoutsBuffer;
    if (!buffer || buffer.Count() != count) {
        // A change in the number of records disposes the old buffer, so the caller must go on with
        // the returned one and drop the one it passed in.
        buffer.Dispose();
        buffer = Engine::GraphicsBuffer(Engine::GraphicsBuffer::Target::Structured, count, OrvexCutout::ShaderDataSize);
    }
    if (!cutoutsData.empty())
        buffer.SetData(cutoutsData.data(), 0, static_cast<uint32_t>(cutoutsData.size()));
    program.SetBuffer(m_kernelInitOrder, k_cutoutsBuffer, buffer);
    program.SetInt(k_cutoutsCount, static_cast<int32_t>(cutoutsData.size()));
    return buffer;
}

void OrvexAsset::UpdateBoundsBuffer(const Engine::GraphicsBuffer& boundsBuffer) {
    Engine::ComputeProgram& program = OrvexMaterial().InitOrderShader;
    // The box starts inside out, so the first position replaces both ends: for x = 2, min(32767,
    // 2) and max(-32768, 2) are both 2. The previous pass's box has to be cleared this way, or the
    // bounds could only grow.
    const uint32_t lo = OrvexUtils::FloatToSortableUint(32767.0f);
    const uint32_t hi = OrvexUtils::FloatToSortableUint(-32768.0f);
    const uint32_t words[6] = {lo, lo, lo, hi, hi, hi};
    Engine::GraphicsBuffer buffer = boundsBuffer;
    buffer.SetData(words, 0, 6);
    program.SetBuffer(m_kernelInitOrder, k_boundsBuffer, buffer);
}

} // namespace Orvex

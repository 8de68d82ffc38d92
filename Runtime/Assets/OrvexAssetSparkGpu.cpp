// GPU side of the packed layout: its resource, uploads, draw bindings and dispatches.
#include <stdexcept>
#include <string>

#include "Engine/Gpu/CommandBuffer.h"
#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Rendering/MaterialPropertyBlock.h"
#include "Runtime/Assets/OrvexAssetSpark.h"
#include "Runtime/Core/OrvexUtils.h"
#include "Runtime/Resources/OrvexResourceSpark.h"
#include "Runtime/Settings/OrvexSettings.h"
#include "Runtime/Sorting/ISorterResource.h"

namespace Orvex {

using Engine::ShaderParams;

const int OrvexAssetSpark::k_packedSplatsBuffer = ShaderParams::PropertyToID("_PackedSplatsBuffer");
const int OrvexAssetSpark::k_packedSH1Buffer = ShaderParams::PropertyToID("_PackedSH1Buffer");
const int OrvexAssetSpark::k_packedSH2Buffer = ShaderParams::PropertyToID("_PackedSH2Buffer");
const int OrvexAssetSpark::k_packedSH3Buffer = ShaderParams::PropertyToID("_PackedSH3Buffer");
const int OrvexAssetSpark::k_splatCount = ShaderParams::PropertyToID("_SplatCount");
const int OrvexAssetSpark::k_matrixMv = ShaderParams::PropertyToID("_MatrixMV");
const int OrvexAssetSpark::k_depthBuffer = ShaderParams::PropertyToID("_DepthBuffer");
const int OrvexAssetSpark::k_orderBuffer = ShaderParams::PropertyToID("_OrderBuffer");

namespace {
OrvexResourceSpark& OwnKind(OrvexResource& resource, const char* caller) {
    auto* own = dynamic_cast<OrvexResourceSpark*>(&resource);
    if (!own)
        throw std::invalid_argument(std::string(caller) + ": the resource belongs to another layout");
    return *own;
}

// Copies splats [first, first + count) of an array holding `perSplat` values per splat into
// the same buffer elements (one element per splat).
template <typename T>
void CopySplats(const Engine::GraphicsBuffer& buffer, const SplatArray<T>& array, size_t perSplat, size_t first,
                size_t count, const char* caller) {
    if (!buffer)
        throw std::runtime_error(std::string(caller) + ": the resource has no buffer for the data");
    if ((first + count) * perSplat > array.size())
        throw std::out_of_range(std::string(caller) + ": the asset's array holds " + std::to_string(array.size()) +
                                " elements, not " + std::to_string((first + count) * perSplat));
    Engine::GraphicsBuffer target = buffer;
    target.SetData(array.data() + first * perSplat, static_cast<uint32_t>(first), static_cast<uint32_t>(count));
}
} // namespace

std::shared_ptr<OrvexResource> OrvexAssetSpark::CreateResource() {
    return std::make_shared<OrvexResourceSpark>(SplatCount, SHBands);
}

void OrvexAssetSpark::UploadRange(OrvexResource& resource, uint32_t first, uint32_t count, const char* caller) {
    OrvexResourceSpark& r = OwnKind(resource, caller);
    if (count == 0)
        return;
    CopySplats(r.PackedSplatsBuffer(), PackedSplats, 1, first, count, caller);
    if (SHBands >= 1)
        CopySplats(r.PackedSH1Buffer(), PackedSH1, 2, first, count, caller);
    if (SHBands >= 2)
        CopySplats(r.PackedSH2Buffer(), PackedSH2, 4, first, count, caller);
    if (SHBands >= 3)
        CopySplats(r.PackedSH3Buffer(), PackedSH3, 4, first, count, caller);
}

void OrvexAssetSpark::_UploadData(OrvexResource& resource) {
    UploadRange(resource, 0, SplatCount, "OrvexAssetSpark::_UploadData()");
}

Engine::Task OrvexAssetSpark::_UploadDataAsync(std::shared_ptr<OrvexResource> resource,
                                               std::shared_ptr<const Engine::Object>) {
    try {
        while (resource->UploadedCount < SplatCount) {
            Engine::Ref<OrvexSettings> settings = OrvexSettings::Instance();
            if (!settings)
                throw std::runtime_error("no settings object");
            const uint32_t k = std::min(settings->UploadBatchSize, SplatCount - resource->UploadedCount);
            UploadRange(*resource, resource->UploadedCount, k, "OrvexAssetSpark::_UploadDataAsync()");
            resource->UploadedCount += k;
            co_await Engine::NextFrame{};
        }
    } catch (...) {
        // A failed batch ends the upload; the splats uploaded before it stay usable.
    }
}

void OrvexAssetSpark::SetupMaterialPropertyBlock(Engine::MaterialPropertyBlock& propertyBlock,
                                                 OrvexResource& resource) {
    OrvexResourceSpark& r = OwnKind(resource, "OrvexAssetSpark::SetupMaterialPropertyBlock()");
    const int kernel = OrvexMaterial().InitOrderShader.FindKernel("InitOrder");
    if (kernel < 0)
        throw std::runtime_error("OrvexAssetSpark::SetupMaterialPropertyBlock(): the surviving-order program has no kernel \"InitOrder\"");
    m_kernelInitOrder = kernel;
    propertyBlock.SetBuffer(k_packedSplatsBuffer, r.PackedSplatsBuffer());
    if (SHBands >= 1)
        propertyBlock.SetBuffer(k_packedSH1Buffer, r.PackedSH1Buffer());
    if (SHBands >= 2)
        propertyBlock.SetBuffer(k_packedSH2Buffer, r.PackedSH2Buffer());
    if (SHBands >= 3)
        propertyBlock.SetBuffer(k_packedSH3Buffer, r.PackedSH3Buffer());
}

void OrvexAssetSpark::ComputeDepth(Engine::CommandBuffer& cmd, const Engine::Matrix4x4& matrixMv,
                                   ISorterResource& sorterResource, OrvexResource& resource) {
    OrvexResourceSpark& r = OwnKind(resource, "OrvexAssetSpark::ComputeDepth()");
    const Engine::ComputeProgram& program = OrvexMaterial().CalcDepthShader;
    cmd.SetComputeIntParam(program, k_splatCount, static_cast<int32_t>(r.UploadedCount));
    cmd.SetComputeMatrixParam(program, k_matrixMv, matrixMv);
    cmd.SetComputeBufferParam(program, 0, k_packedSplatsBuffer, r.PackedSplatsBuffer());
    cmd.SetComputeBufferParam(program, 0, k_depthBuffer, sorterResource.InputKeys());
    cmd.SetComputeBufferParam(program, 0, k_orderBuffer, sorterResource.OrderBuffer());
    cmd.DispatchCompute(program, 0, OrvexUtils::DivRoundUp(r.UploadedCount, 1024), 1u, 1u);
}

void OrvexAssetSpark::InitOrder(ISorterResource& sorterResource, OrvexResource& resource, bool updateBounds) {
    OrvexResourceSpark& r = OwnKind(resource, "OrvexAssetSpark::InitOrder()");
    Engine::ComputeProgram& program = OrvexMaterial().InitOrderShader;
    Engine::GraphicsBuffer order = sorterResource.OrderBuffer();
    order.SetCounterValue(0);
    program.SetInt(k_splatCount, static_cast<int32_t>(r.UploadedCount));
    program.SetBuffer(m_kernelInitOrder, k_orderBuffer, order);
    program.SetBuffer(m_kernelInitOrder, k_packedSplatsBuffer, r.PackedSplatsBuffer());
    program.SetKeyword("UPDATE_BOUNDS", updateBounds);
    program.Dispatch(m_kernelInitOrder, OrvexUtils::DivRoundUp(r.UploadedCount, 1024));
}

} // namespace Orvex

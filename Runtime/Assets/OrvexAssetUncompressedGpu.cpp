// GPU side of the uncompressed layout: its resource, uploads, draw bindings and dispatches.
#include <stdexcept>
#include <string>

#include "Engine/Gpu/CommandBuffer.h"
#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Rendering/MaterialPropertyBlock.h"
#include "Runtime/Assets/OrvexAssetUncompressed.h"
#include "Runtime/Core/OrvexUtils.h"
#include "Runtime/Resources/OrvexResourceUncompressed.h"
#include "Runtime/Settings/OrvexSettings.h"
#include "Runtime/Sorting/ISorterResource.h"

namespace Orvex {

using Engine::ShaderParams;

const int OrvexAssetUncompressed::k_positionBuffer = ShaderParams::PropertyToID("_PositionBuffer");
const int OrvexAssetUncompressed::k_scaleBuffer = ShaderParams::PropertyToID("_ScaleBuffer");
const int OrvexAssetUncompressed::k_rotationBuffer = ShaderParams::PropertyToID("_RotationBuffer");
const int OrvexAssetUncompressed::k_colorBuffer = ShaderParams::PropertyToID("_ColorBuffer");
const int OrvexAssetUncompressed::k_shBuffer = ShaderParams::PropertyToID("_SHBuffer");
const int OrvexAssetUncompressed::k_splatCount = ShaderParams::PropertyToID("_SplatCount");
const int OrvexAssetUncompressed::k_matrixMv = ShaderParams::PropertyToID("_MatrixMV");
const int OrvexAssetUncompressed::k_depthBuffer = ShaderParams::PropertyToID("_DepthBuffer");
const int OrvexAssetUncompressed::k_orderBuffer = ShaderParams::PropertyToID("_OrderBuffer");

namespace {
OrvexResourceUncompressed& OwnKind(OrvexResource& resource, const char* caller) {
    auto* own = dynamic_cast<OrvexResourceUncompressed*>(&resource);
    if (!own)
        throw std::invalid_argument(std::string(caller) + ": the resource belongs to another layout");
    return *own;
}

template <typename T>
void CopyRange(const Engine::GraphicsBuffer& buffer, const SplatArray<T>& array, size_t first, size_t count,
               const char* caller) {
    if (!buffer)
        throw std::runtime_error(std::string(caller) + ": the resource has no buffer for the data");
    if (first + count > array.size())
        throw std::out_of_range(std::string(caller) + ": the asset's array holds " + std::to_string(array.size()) +
                                " elements, not " + std::to_string(first + count));
    Engine::GraphicsBuffer target = buffer;
    target.SetData(array.data() + first, static_cast<uint32_t>(first), static_cast<uint32_t>(count));
}
} // namespace

std::shared_ptr<OrvexResource> OrvexAssetUncompressed::CreateResource() {
    return std::make_shared<OrvexResourceUncompressed>(SplatCount, SHBands);
}

void OrvexAssetUncompressed::UploadRange(OrvexResource& resource, uint32_t first, uint32_t count, const char* caller) {
    OrvexResourceUncompressed& r = OwnKind(resource, caller);
    if (count == 0)
        return;
    CopyRange(r.PositionBuffer(), Positions, first, count, caller);
    CopyRange(r.ScaleBuffer(), Scales, first, count, caller);
    CopyRange(r.RotationBuffer(), Rotations, first, count, caller);
    CopyRange(r.ColorBuffer(), Colors, first, count, caller);
    if (SHBands > 0) {
        const uint32_t c = static_cast<uint32_t>(OrvexUtils::SHBandsToCoefficientCount(SHBands));
        CopyRange(r.SHBuffer(), SHs, size_t(first) * c, size_t(count) * c, caller);
    }
}

void OrvexAssetUncompressed::_UploadData(OrvexResource& resource) {
    UploadRange(resource, 0, SplatCount, "OrvexAssetUncompressed::_UploadData()");
}

Engine::Task OrvexAssetUncompressed::_UploadDataAsync(std::shared_ptr<OrvexResource> resource,
                                                      std::shared_ptr<const Engine::Object>) {
    try {
        while (resource->UploadedCount < SplatCount) {
            Engine::Ref<OrvexSettings> settings = OrvexSettings::Instance();
            if (!settings)
                throw std::runtime_error("no settings object");
            const uint32_t k = std::min(settings->UploadBatchSize, SplatCount - resource->UploadedCount);
            UploadRange(*resource, resource->UploadedCount, k, "OrvexAssetUncompressed::_UploadDataAsync()");
            resource->UploadedCount += k;
            co_await Engine::NextFrame{};
        }
    } catch (...) {
        // A failed batch ends the upload; the splats uploaded before it stay usable.
    }
}

void OrvexAssetUncompressed::SetupMaterialPropertyBlock(Engine::MaterialPropertyBlock& propertyBlock,
                                                        OrvexResource& resource) {
    OrvexResourceUncompressed& r = OwnKind(resource, "OrvexAssetUncompressed::SetupMaterialPropertyBlock()");
    const int kernel = OrvexMaterial().InitOrderShader.FindKernel("InitOrder");
    if (kernel < 0)
        throw std::runtime_error("OrvexAssetUncompressed::SetupMaterialPropertyBlock(): the surviving-order program has no kernel \"InitOrder\"");
    m_kernelInitOrder = kernel;
    propertyBlock.SetBuffer(k_positionBuffer, r.PositionBuffer());
    propertyBlock.SetBuffer(k_scaleBuffer, r.ScaleBuffer());
    propertyBlock.SetBuffer(k_rotationBuffer, r.RotationBuffer());
    propertyBlock.SetBuffer(k_colorBuffer, r.ColorBuffer());
    if (SHBands > 0)
        propertyBlock.SetBuffer(k_shBuffer, r.SHBuffer());
}

void OrvexAssetUncompressed::ComputeDepth(Engine::CommandBuffer& cmd, const Engine::Matrix4x4& matrixMv,
                                          ISorterResource& sorterResource, OrvexResource& resource) {
    OrvexResourceUncompressed& r = OwnKind(resource, "OrvexAssetUncompressed::ComputeDepth()");
    const Engine::ComputeProgram& program = OrvexMaterial().CalcDepthShader;
    cmd.SetComputeIntParam(program, k_splatCount, static_cast<int32_t>(r.UploadedCount));
    cmd.SetComputeMatrixParam(program, k_matrixMv, matrixMv);
    cmd.SetComputeBufferParam(program, 0, k_positionBuffer, r.PositionBuffer());
    cmd.SetComputeBufferParam(program, 0, k_depthBuffer, sorterResource.InputKeys());
    cmd.SetComputeBufferParam(program, 0, k_orderBuffer, sorterResource.OrderBuffer());
    cmd.DispatchCompute(program, 0, OrvexUtils::DivRoundUp(r.UploadedCount, 1024), 1u, 1u);
}

void OrvexAssetUncompressed::InitOrder(ISorterResource& sorterResource, OrvexResource& resource, bool updateBounds) {
    OrvexResourceUncompressed& r = OwnKind(resource, "OrvexAssetUncompressed::InitOrder()");
    Engine::ComputeProgram& program = OrvexMaterial().InitOrderShader;
    Engine::GraphicsBuffer order = sorterResource.OrderBuffer();
    order.SetCounterValue(0);
    program.SetInt(k_splatCount, static_cast<int32_t>(r.UploadedCount));
    program.SetBuffer(m_kernelInitOrder, k_orderBuffer, order);
    program.SetBuffer(m_kernelInitOrder, k_positionBuffer, r.PositionBuffer());
    program.SetKeyword("UPDATE_BOUNDS", updateBounds);
    program.Dispatch(m_kernelInitOrder, OrvexUtils::DivRoundUp(r.UploadedCount, 1024));
}

} // namespace Orvex

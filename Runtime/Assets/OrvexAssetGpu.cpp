// The GPU operations that both layouts share: material lookup, the two upload roads and the
// cutout and bounds buffers of the surviving-order pass.
#include <stdexcept>
#include <string>

#include "Engine/Gpu/ComputeProgram.h"
#include "Engine/Gpu/GraphicsBuffer.h"
#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Rendering/Material.h"
#include "Engine/Scene/World.h"
#include "Runtime/Assets/OrvexAsset.h"
#include "Runtime/Core/OrvexUtils.h"
#include "Runtime/Resources/OrvexResource.h"
#include "Runtime/Settings/OrvexSettings.h"

namespace Orvex {

const int OrvexAsset::k_boundsBuffer = Engine::ShaderParams::PropertyToID("_BoundsBuffer");
const int OrvexAsset::k_cutoutsBuffer = Engine::ShaderParams::PropertyToID("_CutoutsBuffer");
const int OrvexAsset::k_cutoutsCount = Engine::ShaderParams::PropertyToID("_CutoutsCount");

Orvex::OrvexMaterial& OrvexAsset::OrvexMaterial() const {
    Engine::Ref<OrvexSettings> settings = OrvexSettings::Instance();
    if (!settings)
        throw std::runtime_error("OrvexAsset::OrvexMaterial(): no settings object");
    const auto index = static_cast<size_t>(Compression());
    if (index >= settings->Materials.size() || !settings->Materials[index])
        throw std::runtime_error("OrvexAsset::OrvexMaterial(): no material set for compression mode " +
                                 std::to_string(index));
    return *settings->Materials[index];
}

const std::vector<Engine::Ref<Engine::Material>>& OrvexAsset::Materials() const {
    const Orvex::OrvexMaterial::Grid& grid = OrvexMaterial().Materials();
    if (SHBands >= grid.size())
        throw std::out_of_range("OrvexAsset::Materials(): no material row for " + std::to_string(SHBands) + " SH bands");
    return grid[SHBands];
}

void OrvexAsset::UploadData(OrvexResource& resource) {
    if (resource.Uploaded)
        return;
    _UploadData(resource);
    resource.Uploaded = true;
    resource.UploadedCount = SplatCount;
}

void OrvexAsset::UploadDataAsync(const std::shared_ptr<OrvexResource>& resource) {
    if (resource->Uploaded)
        return;
    resource->Uploaded = true;
    // Owned by no component: nothing cancels an upload once started.
    Engine::World::Current().Tasks().Start(_UploadDataAsync(resource, weak_from_this().lock()), 0);
}

Engine::GraphicsBuffer OrvexAsset::UpdateCutoutsBuffer(const Engine::GraphicsBuffer& cutoutsBuffer,
                                                       const std::vector<OrvexCutout::ShaderData>& cutoutsData) {
    Engine::ComputeProgram& program = OrvexMaterial().InitOrderShader;
    const uint32_t count = std::max<uint32_t>(static_cast<uint32_t>(cutoutsData.size()), 1u);
    Engine::GraphicsBuffer buffer = cutoutsBuffer;
    if (!buffer || buffer.Count() != count) {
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
    const uint32_t lo = OrvexUtils::FloatToSortableUint(32767.0f);
    const uint32_t hi = OrvexUtils::FloatToSortableUint(-32768.0f);
    const uint32_t words[6] = {lo, lo, lo, hi, hi, hi};
    Engine::GraphicsBuffer buffer = boundsBuffer;
    buffer.SetData(words, 0, 6);
    program.SetBuffer(m_kernelInitOrder, k_boundsBuffer, buffer);
}

} // namespace Orvex

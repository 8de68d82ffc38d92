// GPU side of the packed layout: its resource, uploads and draw bindings.
#include <stdexcept>
#include <string>

#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Rendering/MaterialPropertyBlock.h"
#include "Runtime/Assets/CopySplats.h"
#include "Runtime/Assets/OrvexAssetSpark.h"
#include "Runtime/Resources/OrvexResourceSpark.h"

namespace Orvex {

using Engine::ShaderParams;

// The names are resolved to integer handles once, during static initialisation, so ShaderParams
// has to be usable by then.
const int OrvexAssetSpark::k_packedSplatsBuffer = ShaderParams::PropertyToID("_PackedSplatsBuffer");
const int OrvexAssetSpark::k_packedSH1Buffer = ShaderParams::PropertyToID("_PackedSH1Buffer");
const int OrvexAssetSpark::k_packedSH2Buffer = ShaderParams::PropertyToID("_PackedSH2Buffer");
const int OrvexAssetSpark::k_packedSH3Buffer = ShaderParams::PropertyToID("_PackedSH3Buffer");

namespace {
// Narrows the base reference to this layout's resource. The pointer form of dynamic_cast gives
// null on a mismatch, which becomes an invalid_argument naming the caller.
OrvexResourceSpark& OwnKind(OrvexResource& resource, const char* caller) {
    auto* own = dynamic_cast<OrvexResourceSpark*>(&resource);
    if (!own)
        throw std::invalid_argument(std::string(caller) + ": the resource belongs to another layout");
    return *own;
}
} // namespace

// The resource takes its size from SplatCount and SHBands as they are now. The upload and binding
// code tests the asset's SHBands, not the resource's, so the two must still agree when those run.
std::shared_ptr<OrvexResource> OrvexAssetSpark::CreateResource() {
    return std::make_shared<OrvexResourceSpark>(SplatCount, SHBands);
}

void OrvexAssetSpark::UploadRange(OrvexResource& resource, uint32_t first, uint32_t count, const char* caller) {
    OrvexResourceSpark& r = OwnKind(resource, caller);
    // Comes after OwnKind, so a resource of another layout throws even for an empty range.
    if (count == 0)
        return;
    // first and count are in splats; the third argument is the number of array elements per splat.
    // Splats 10 to 14 are words 40 to 59 of PackedSH2.
    CopySplats(r.PackedSplatsBuffer(), PackedSplats, 1, first, count, caller);
    if (SHBands >= 1)
        CopySplats(r.PackedSH1Buffer(), PackedSH1, 2, first, count, caller);
    if (SHBands >= 2)
        CopySplats(r.PackedSH2Buffer(), PackedSH2, 4, first, count, caller);
    if (SHBands >= 3)
        CopySplats(r.PackedSH3Buffer(), PackedSH3, 4, first, count, caller);
}

// Positions sit in words y and z of each packed splat, so the whole splat buffer is returned,
// matching PositionBufferId().
const Engine::GraphicsBuffer& OrvexAssetSpark::PositionBuffer(OrvexResource& resource, const char* caller) {
    return OwnKind(resource, caller).PackedSplatsBuffer();
}

void OrvexAssetSpark::SetupMaterialPropertyBlock(Engine::MaterialPropertyBlock& propertyBlock,
                                                 OrvexResource& resource) {
    const char* caller = "OrvexAssetSpark::SetupMaterialPropertyBlock()";
    OrvexResourceSpark& r = OwnKind(resource, caller);
    // Runs before the first SetBuffer, so an exception from it leaves the property block as it
    // was.
    FindInitOrderKernel(caller);
    propertyBlock.SetBuffer(k_packedSplatsBuffer, r.PackedSplatsBuffer());
    if (SHBands >= 1)
        propertyBlock.SetBuffer(k_packedSH1Buffer, r.PackedSH1Buffer());
    if (SHBands >= 2)
        propertyBlock.SetBuffer(k_packedSH2Buffer, r.PackedSH2Buffer());
    if (SHBands >= 3)
        propertyBlock.SetBuffer(k_packedSH3Buffer, r.PackedSH3Buffer());
}

} // namespace Orvex

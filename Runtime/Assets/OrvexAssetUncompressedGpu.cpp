// GPU side of the uncompressed layout: its resource, uploads and draw bindings.
#include <stdexcept>
#include <string>

#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Rendering/MaterialPropertyBlock.h"
#include "Runtime/Assets/CopySplats.h"
#include "Runtime/Assets/OrvexAssetUncompressed.h"
#include "Runtime/Core/OrvexUtils.h"
#include "Runtime/Resources/OrvexResourceUncompressed.h"

namespace Orvex {

using Engine::ShaderParams;

// Resolved by name once, during static initialisation; later code passes only the integer handles.
const int OrvexAssetUncompressed::k_positionBuffer = ShaderParams::PropertyToID("_PositionBuffer");
const int OrvexAssetUncompressed::k_scaleBuffer = ShaderParams::PropertyToID("_ScaleBuffer");
const int OrvexAssetUncompressed::k_rotationBuffer = ShaderParams::PropertyToID("_RotationBuffer");
const int OrvexAssetUncompressed::k_colorBuffer = ShaderParams::PropertyToID("_ColorBuffer");
const int OrvexAssetUncompressed::k_shBuffer = ShaderParams::PropertyToID("_SHBuffer");

namespace {
// Rejects a resource created by another asset layout with an invalid_argument that names the
// caller, before any of its buffers is touched. The returned reference is the same object, so it
// lives only as long as the resource passed in.
OrvexResourceUncompressed& OwnKind(OrvexResource& resource, const char* caller) {
    auto* own = dynamic_cast<OrvexResourceUncompressed*>(&resource);
    if (!own)
        throw std::invalid_argument(std::string(caller) + ": the resource belongs to another layout");
    return *own;
}
} // namespace

// Sized from the current SplatCount and SHBands, so both must be set first and stay unchanged
// while the resource is in use.
std::shared_ptr<OrvexResource> OrvexAssetUncompressed::CreateResource() {
    return std::make_shared<OrvexResourceUncompressed>(SplatCount, SHBands);
}

void OrvexAssetUncompressed::UploadRange(OrvexResource& resource, uint32_t first, uint32_t count, const char* caller) {
    OrvexResourceUncompressed& r = OwnKind(resource, caller);
    // An empty range copies nothing, but the layout check above has already run.
    if (count == 0)
        return;
    // These four arrays hold one element per splat, so the splat range is also the element range.
    CopySplats(r.PositionBuffer(), Positions, 1, first, count, caller);
    CopySplats(r.ScaleBuffer(), Scales, 1, first, count, caller);
    CopySplats(r.RotationBuffer(), Rotations, 1, first, count, caller);
    CopySplats(r.ColorBuffer(), Colors, 1, first, count, caller);
    if (SHBands > 0) {
        // One buffer element per coefficient.
        const uint32_t c = static_cast<uint32_t>(OrvexUtils::SHBandsToCoefficientCount(SHBands));
        // The range is scaled to coefficients here, hence 1 element per unit: with c = 15, splats
        // 10 to 14 are elements 150 to 224. Widening to size_t before multiplying keeps a large
        // first from wrapping at 32 bits.
        CopySplats(r.SHBuffer(), SHs, 1, size_t(first) * c, size_t(count) * c, caller);
    }
}

const Engine::GraphicsBuffer& OrvexAssetUncompressed::PositionBuffer(OrvexResource& resource, const char* caller) {
    return OwnKind(resource, caller).PositionBuffer();
}

void OrvexAssetUncompressed::SetupMaterialPropertyBlock(Engine::MaterialPropertyBlock& propertyBlock,
                                                        OrvexResource& resource) {
    const char* caller = "OrvexAssetUncompressed::SetupMaterialPropertyBlock()";
    OrvexResourceUncompressed& r = OwnKind(resource, caller);
    // Placed ahead of the bindings, so if it throws, none of them has been made.
    FindInitOrderKernel(caller);
    propertyBlock.SetBuffer(k_positionBuffer, r.PositionBuffer());
    propertyBlock.SetBuffer(k_scaleBuffer, r.ScaleBuffer());
    propertyBlock.SetBuffer(k_rotationBuffer, r.RotationBuffer());
    propertyBlock.SetBuffer(k_colorBuffer, r.ColorBuffer());
    // SHs is empty without SH bands, so the SH parameter is then left unbound here.
    if (SHBands > 0)
        propertyBlock.SetBuffer(k_shBuffer, r.SHBuffer());
}

} // namespace Orvex

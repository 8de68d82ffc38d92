#pragma once

#include "Engine/Math/Vector3.h"
#include "Engine/Math/Vector4.h"
#include "Runtime/Assets/OrvexAsset.h"
#include "Runtime/Core/SplatArray.h"

namespace Orvex {

// Splats as float vectors, one array per attribute.
class OrvexAssetUncompressed : public OrvexAsset {
public:
    // Handles of the GPU parameters these buffers and values are bound to.
    static const int k_positionBuffer; // "_PositionBuffer"
    static const int k_scaleBuffer;    // "_ScaleBuffer"
    static const int k_rotationBuffer; // "_RotationBuffer"
    static const int k_colorBuffer;    // "_ColorBuffer"
    static const int k_shBuffer;       // "_SHBuffer"

    OrvexAssetUncompressed() = default;

    // x, y, z as in the file.
    SplatArray<Engine::Vector3> Positions;
    // f_dc_0..2 as in the file, then the sigmoid of the opacity.
    SplatArray<Engine::Vector4> Colors;
    // SplatCount x SHBandsToCoefficientCount(SHBands) (r, g, b) coefficients, coefficient-major
    // per splat; empty when SHBands is 0.
    SplatArray<Engine::Vector3> SHs;
    // e raised to scale_0..2.
    SplatArray<Engine::Vector3> Scales;
    // rot_0..3 in file order, normalised; (0, 0, 0, 0) when too short to normalise.
    SplatArray<Engine::Vector4> Rotations;

    CompressionMode Compression() const override { return CompressionMode::Uncompressed; }
    void Allocate() override;
    void LoadFromPly(const std::string& plyPath, const ProgressCallback& progressCallback = {}) override;

    std::shared_ptr<OrvexResource> CreateResource() override;
    void SetupMaterialPropertyBlock(Engine::MaterialPropertyBlock& propertyBlock, OrvexResource& resource) override;

protected:
    const char* LayoutName() const override { return "OrvexAssetUncompressed"; }
    void UploadRange(OrvexResource& resource, uint32_t first, uint32_t count, const char* caller) override;
    const Engine::GraphicsBuffer& PositionBuffer(OrvexResource& resource, const char* caller) override;
    int PositionBufferId() const override { return k_positionBuffer; }
};

} // namespace Orvex

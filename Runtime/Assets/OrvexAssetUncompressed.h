#pragma once

#include "Engine/Math/Vector3.h"
#include "Engine/Math/Vector4.h"
#include "Runtime/Assets/OrvexAsset.h"
#include "Runtime/Core/SplatArray.h"

namespace Orvex {

// Splats as float vectors, one array per attribute.
class OrvexAssetUncompressed : public OrvexAsset {
public:
    // GPU parameter names; the GPU layer turns them into integer handles.
    static constexpr const char* k_positionBuffer = "_PositionBuffer";
    static constexpr const char* k_scaleBuffer = "_ScaleBuffer";
    static constexpr const char* k_rotationBuffer = "_RotationBuffer";
    static constexpr const char* k_colorBuffer = "_ColorBuffer";
    static constexpr const char* k_shBuffer = "_SHBuffer";
    static constexpr const char* k_splatCount = "_SplatCount";
    static constexpr const char* k_matrixMv = "_MatrixMV";
    static constexpr const char* k_depthBuffer = "_DepthBuffer";
    static constexpr const char* k_orderBuffer = "_OrderBuffer";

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
};

} // namespace Orvex

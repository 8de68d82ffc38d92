#pragma once

#include <array>
#include <cstdint>

#include "Engine/Math/Quaternion.h"
#include "Engine/Math/Vector3.h"
#include "Engine/Math/Vector4.h"
#include "Runtime/Assets/OrvexAsset.h"
#include "Runtime/Core/SplatArray.h"

namespace Orvex {

struct OrvexAssetSparkTestAccess;

// Splats packed into four 32-bit words each, the SH bands into two or four more:
//   x: red, green, blue, opacity bytes (low byte first)
//   y: position x | position y << 16, 16-bit floats
//   z: position z | octahedral axis U << 16 | V << 24
//   w: log-scale codes of scale 0, 1, 2 | rotation angle code << 24
// SH band 1: nine 7-bit fields in two words, band 2: fifteen signed bytes in four words,
// band 3: twenty-one 6-bit fields in four words; values taken coefficient by coefficient,
// red, green, blue.
class OrvexAssetSpark : public OrvexAsset {
public:
    struct PackedSplat {
        uint32_t x = 0, y = 0, z = 0, w = 0;
        bool operator==(const PackedSplat&) const = default;
    };

    static constexpr float LN_SCALE_MIN = -12.0f;
    static constexpr float LN_SCALE_MAX = 9.0f;
    static constexpr float LN_SCALE_ZERO = -30.0f;
    // Codes per unit of natural logarithm: 254 / 21 as float32, 12.095237731933594.
    static constexpr float LN_SCALE_SCALE = 254.0f / (LN_SCALE_MAX - LN_SCALE_MIN);
    // Band-0 SH factor: an f_dc value d gives the colour d * shC0 + 0.5.
    static constexpr float shC0 = 0.282094806432724f;
    // e^LN_SCALE_ZERO as float32 (9.357623e-14, bits 0x29D2B706); smaller scales get code 0.
    static const float SCALE_ZERO;

    // Handles of the GPU parameters these buffers and values are bound to.
    static const int k_packedSplatsBuffer; // "_PackedSplatsBuffer"
    static const int k_packedSH1Buffer;    // "_PackedSH1Buffer"
    static const int k_packedSH2Buffer;    // "_PackedSH2Buffer"
    static const int k_packedSH3Buffer;    // "_PackedSH3Buffer"

    OrvexAssetSpark() = default;

    SplatArray<PackedSplat> PackedSplats;
    // Words 2i, 2i + 1 of splat i; empty when SHBands < 1.
    SplatArray<uint32_t> PackedSH1;
    // Words 4i .. 4i + 3 of splat i; empty when SHBands < 2.
    SplatArray<uint32_t> PackedSH2;
    // Words 4i .. 4i + 3 of splat i; empty when SHBands < 3.
    SplatArray<uint32_t> PackedSH3;

    CompressionMode Compression() const override { return CompressionMode::Spark; }
    void Allocate() override;
    void LoadFromPly(const std::string& plyPath, const ProgressCallback& progressCallback = {}) override;

    // color: f_dc_0..2 and the opacity as in the file; scale: the file's log scales;
    // rotation: rot_0..3 as x, y, z, w, w taken as the real part.
    static PackedSplat PackSplat(Engine::Vector4 color, Engine::Vector3 position, Engine::Vector3 scale,
                                 Engine::Quaternion rotation);
    // Octahedral axis U, V and angle code of a rotation; q and -q give the same bytes
    // unless w is 0, where both name the same half turn.
    static std::array<uint8_t, 3> EncodeQuatOctXy88R8(Engine::Quaternion quat);

    std::shared_ptr<OrvexResource> CreateResource() override;
    void SetupMaterialPropertyBlock(Engine::MaterialPropertyBlock& propertyBlock, OrvexResource& resource) override;

protected:
    const char* LayoutName() const override { return "OrvexAssetSpark"; }
    void UploadRange(OrvexResource& resource, uint32_t first, uint32_t count, const char* caller) override;
    const Engine::GraphicsBuffer& PositionBuffer(OrvexResource& resource, const char* caller) override;
    int PositionBufferId() const override { return k_packedSplatsBuffer; }

private:
    friend struct OrvexAssetSparkTestAccess;

    // A linear scale's code: 0 below SCALE_ZERO, else 1..255 on the log scale.
    static uint8_t EncodeScaleOnLogScale(float scale);
    static std::array<uint32_t, 2> PackSH1(const float (&sh)[9]);
    static std::array<uint32_t, 4> PackSH2(const float (&sh)[15]);
    static std::array<uint32_t, 4> PackSH3(const float (&sh)[21]);
    static uint32_t PackSint8Bytes(float b0, float b1, float b2, float b3);
};

} // namespace Orvex

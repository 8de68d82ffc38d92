#include "Runtime/Assets/OrvexAssetUncompressed.h"

#include <cmath>

#include "Runtime/Assets/PlyVertexReader.h"
#include "Runtime/Core/OrvexUtils.h"

namespace Orvex {

void OrvexAssetUncompressed::Allocate() {
    Positions = SplatArray<Engine::Vector3>(SplatCount);
    Colors = SplatArray<Engine::Vector4>(SplatCount);
    SHs = SHBands > 0
              ? SplatArray<Engine::Vector3>(size_t(SplatCount) * size_t(OrvexUtils::SHBandsToCoefficientCount(SHBands)))
              : SplatArray<Engine::Vector3>();
    Scales = SplatArray<Engine::Vector3>(SplatCount);
    Rotations = SplatArray<Engine::Vector4>(SplatCount);
}

void OrvexAssetUncompressed::LoadFromPly(const std::string& plyPath, const ProgressCallback& progressCallback) {
    PlyVertexReader reader = BeginLoadFromPly(plyPath);
    Allocate();

    const PlyHeaderInfo& h = reader.Header();
    const uint32_t count = h.VertexCount;
    const int32_t shCoefficients = h.SHPropertyCount / 3;
    for (uint32_t i = 0; i < count; ++i) {
        const PlyRecord f = reader.ReadRecord(i);

        const float* p = f.Group(h.PositionOffset, 3);
        const Engine::Vector3 position(p[0], p[1], p[2]);
        Positions[i] = position;

        const float* c = f.Group(h.ColorOffset, 3);
        Colors[i] = Engine::Vector4(c[0], c[1], c[2], OrvexUtils::Sigmoid(f.At(h.OpacityOffset)));

        if (h.SHPropertyCount >= 3) {
            // Channel-major in the file, coefficient-major in the array.
            const float* sh = f.Group(h.SHOffset, 3 * shCoefficients);
            Engine::Vector3* out = SHs.data() + size_t(i) * size_t(shCoefficients);
            for (int32_t j = 0; j < shCoefficients; ++j)
                out[j] = Engine::Vector3(sh[j], sh[shCoefficients + j], sh[2 * shCoefficients + j]);
        }

        const float* s = f.Group(h.ScaleOffset, 3);
        Scales[i] = Engine::Vector3(std::exp(s[0]), std::exp(s[1]), std::exp(s[2]));

        const float* r = f.Group(h.RotationOffset, 4);
        const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
        Rotations[i] = length > 1e-5f ? Engine::Vector4(r[0] / length, r[1] / length, r[2] / length, r[3] / length)
                                      : Engine::Vector4(0, 0, 0, 0);

        GrowBounds(i, position);
        if (progressCallback)
            progressCallback("Reading vertices", static_cast<float>(i) / static_cast<float>(count));
    }
}

} // namespace Orvex

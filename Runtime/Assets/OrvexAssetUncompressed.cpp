#include "Runtime/Assets/OrvexAssetUncompressed.h"

#include <cmath>
#include <cstring>

#include "Runtime/Assets/PlyVertexReader.h"
#include "Runtime/Core/OrvexUtils.h"

namespace Orvex {

namespace {

using Float4 = float __attribute__((vector_size(16)));

Float4 Load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store4(unsigned char* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

// out[j] := (r[j], g[j], b[j]) for j < n. Four coefficients at a time
// through shuffles: the plain loop of three loads and stores per coefficient was a fair share
// of the load time. Pure moves, so the values stay bit for bit.
// Coefficients j .. j + 3.
void InterleaveFour(const float* r, const float* g, const float* b, int32_t j, Engine::Vector3* out) {
    static_assert(sizeof(Engine::Vector3) == 3 * sizeof(float));
    unsigned char* bytes = reinterpret_cast<unsigned char*>(out + j);
    const Float4 R = Load4(r + j), G = Load4(g + j), B = Load4(b + j);
    const Float4 rg01 = __builtin_shufflevector(R, G, 0, 4, 1, 5);    // r0 g0 r1 g1
    const Float4 rg23 = __builtin_shufflevector(R, G, 2, 6, 3, 7);    // r2 g2 r3 g3
    const Float4 gb11 = __builtin_shufflevector(rg01, B, 3, 5, 3, 5); // g1 b1 g1 b1
    Store4(bytes, __builtin_shufflevector(rg01, B, 0, 1, 4, 2));         // r0 g0 b0 r1
    Store4(bytes + 16, __builtin_shufflevector(gb11, rg23, 0, 1, 4, 5)); // g1 b1 r2 g2
    Store4(bytes + 32, __builtin_shufflevector(B, rg23, 2, 6, 7, 3));    // b2 r3 g3 b3
}

void InterleaveChannels(const float* r, const float* g, const float* b, int32_t n, Engine::Vector3* out) {
    if (n < 4) {
        for (int32_t j = 0; j < n; ++j)
            out[j] = Engine::Vector3(r[j], g[j], b[j]);
        return;
    }
    int32_t j = 0;
    for (; j + 4 <= n; j += 4)
        InterleaveFour(r, g, b, j, out);
    // The last four again, overlapping the ones already written with the same values: one
    // more group instead of a scalar tail.
    if (j < n)
        InterleaveFour(r, g, b, n - 4, out);
}

} // namespace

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

    // Offsets and array pointers in locals: the stores below go through float pointers,
    // which the compiler must otherwise assume may change them.
    const PlyHeaderInfo& h = reader.Header();
    const uint32_t count = h.VertexCount;
    const int32_t position = h.PositionOffset, color = h.ColorOffset, opacity = h.OpacityOffset;
    const int32_t scale = h.ScaleOffset, rotation = h.RotationOffset, shOffset = h.SHOffset;
    const int32_t shCoefficients = h.SHPropertyCount / 3;
    const bool hasSH = h.SHPropertyCount >= 3;
    Engine::Vector3* const positions = Positions.data();
    Engine::Vector4* const colors = Colors.data();
    Engine::Vector3* const shs = SHs.data();
    Engine::Vector3* const scales = Scales.data();
    Engine::Vector4* const rotations = Rotations.data();

    for (uint32_t i = 0; i < count; ++i) {
        const PlyRecord f = reader.ReadRecord(i);

        const float* p = f.Group(position, 3);
        const Engine::Vector3 xyz(p[0], p[1], p[2]);
        positions[i] = xyz;

        const float* c = f.Group(color, 3);
        colors[i] = Engine::Vector4(c[0], c[1], c[2], OrvexUtils::Sigmoid(f.At(opacity)));

        if (hasSH) {
            // Channel-major in the file, coefficient-major in the array.
            const float* sh = f.Group(shOffset, 3 * shCoefficients);
            InterleaveChannels(sh, sh + shCoefficients, sh + 2 * shCoefficients, shCoefficients,
                               shs + size_t(i) * size_t(shCoefficients));
        }

        const float* s = f.Group(scale, 3);
        scales[i] = Engine::Vector3(std::exp(s[0]), std::exp(s[1]), std::exp(s[2]));

        const float* r = f.Group(rotation, 4);
        const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
        // One four-lane division; each lane is the same IEEE division as a scalar one.
        static_assert(sizeof(Engine::Vector4) == sizeof(Float4));
        Store4(reinterpret_cast<unsigned char*>(rotations + i), length > 1e-5f ? Load4(r) / length : Float4{});

        GrowBounds(i, xyz);
        if (progressCallback)
            progressCallback("Reading vertices", static_cast<float>(i) / static_cast<float>(count));
    }
}

} // namespace Orvex

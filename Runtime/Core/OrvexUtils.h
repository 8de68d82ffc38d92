#pragma once

#include <cmath>
#include <cstdint>

#include "Engine/Math/Bounds.h"

namespace Engine {
class Transform;
}

namespace Orvex {

// Small pure helpers shared by the asset readers, the GPU upload and the sorter.
// Results are bit-exact: callers that inline one must get the same bits.
class OrvexUtils {
public:
    struct Version {
        int32_t Major;
        int32_t Minor;
        int32_t Build;
    };

    // Vertex properties of a splat PLY file with no SH coefficients beyond the base colour.
    static constexpr int32_t k_PlyPropertyCountNoSH = 17;
    static constexpr Version k_Version{1, 2, 1};
    // Root of the package inside the project; for editor tooling only.
    static constexpr const char* k_PackagePath = "Packages/ko.vanth.orvex/";

    // Keys whose unsigned order is the numeric order of the floats.
    static uint32_t FloatToSortableUint(float f);
    static float SortableUintToFloat(uint32_t v);

    // y must be at least 1.
    static constexpr uint32_t DivRoundUp(uint32_t x, uint32_t y) { return (x + y - 1) / y; }

    // 1 / (1 + e^-x) in single precision.
    static float Sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

    // Coefficients per colour channel besides the base colour: 0, 3, 8, 15 for 0..3 bands.
    static constexpr int32_t SHBandsToCoefficientCount(uint8_t shBands) {
        return (shBands + 1) * (shBands + 1) - 1;
    }
    // Bands that n "f_rest_" properties stand for; does not check that n fits exactly.
    static uint8_t CalcSHBandsFromSHPropertyCount(int32_t shPropertyCount);
    static uint8_t CalcSHBandsFromPropertyCount(int32_t propertyCount);

    // World-space box around the local box's eight corners mapped through the transform.
    static Engine::Bounds CalcWorldBounds(const Engine::Bounds& localBounds, const Engine::Transform& transform);

    // Half to even, independent of the floating-point environment's rounding mode.
    // v - floor(v) is exact, so no tie is made or lost on the way (v + 0.5 would be
    // rounded itself); NaN and infinities come back unchanged.
    static double RoundHalfToEven(double v) {
        if (!std::isfinite(v))
            return v;
        const double down = std::floor(v);
        const double fraction = v - down;
        if (fraction != 0.5)
            return fraction < 0.5 ? down : down + 1.0;
        return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
    }

    // x * 255 rounded half to even, clamped to 0..255; NaN gives 0.
    static uint8_t FloatToByte(float x);
    // x * 127 rounded half to even, clamped to -127..127; NaN gives 0.
    static int8_t FloatToSByte(float x);
};

} // namespace Orvex

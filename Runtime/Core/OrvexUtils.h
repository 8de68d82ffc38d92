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

    // Half to even, independent of the floating-point environment's rounding mode. The
    // fraction after truncation is exact, so no tie is made or lost on the way (v + 0.5
    // would be rounded itself); NaN, infinities and values from 2^52 on, all whole
    // already, come back unchanged. Free of data-dependent branches: the quantisers call it
    // for every value of a file, and random fractions defeat branch prediction.
    static double RoundHalfToEven(double v) {
        const double a = std::fabs(v);
        if (!(a < 0x1p52))
            return v;
        const int64_t whole = static_cast<int64_t>(a);
        const double fraction = a - static_cast<double>(whole);
        const int64_t up = int64_t(fraction > 0.5) | (int64_t(fraction == 0.5) & whole);
        return std::copysign(static_cast<double>(whole + (up & 1)), v);
    }

    // x * 255 rounded half to even, clamped to 0..255; NaN gives 0.
    static uint8_t FloatToByte(float x) { return static_cast<uint8_t>(Quantise(x, 255.0, 0.0, 255.0)); }
    // x * 127 rounded half to even, clamped to -127..127; NaN gives 0.
    static int8_t FloatToSByte(float x) { return static_cast<int8_t>(Quantise(x, 127.0, -127.0, 127.0)); }

private:
    // Written out rather than std::clamp: a NaN must survive both comparisons. Clamping to
    // whole bounds before rounding gives what rounding first would.
    static double Quantise(float x, double scale, double lo, double hi) {
        double v = static_cast<double>(x) * scale;
        v = hi < v ? hi : v;
        v = lo > v ? lo : v;
        return std::isnan(v) ? 0.0 : RoundHalfToEven(v);
    }
};

} // namespace Orvex

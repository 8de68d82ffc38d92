/*
 * Checks the conversion between float and 16-bit half in both directions. HalfValue is an
 * independent model in double, which holds every finite half exactly, so results are compared for
 * equality without a tolerance. The first test walks all 65536 patterns through ToFloat and back;
 * the later ones feed FromFloat midpoints, a table of limits and NaNs built from raw bits.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "Runtime/Core/HalfFloat.h"

using Orvex::HalfFloat;

namespace {

// The value of a binary16 pattern from its definition.
double HalfValue(uint16_t h) {
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    const double sign = (h & 0x8000) ? -1.0 : 1.0;
    if (exponent == 0x1F)
        return mantissa ? std::numeric_limits<double>::quiet_NaN() : sign * std::numeric_limits<double>::infinity();
    if (exponent == 0)
        return sign * std::ldexp(mantissa, -24);
    // Normal halves have an implied leading bit, hence 1024; 25 is the exponent bias 15 plus the
    // 10 mantissa bits. 0x3C00 has exponent 15 and mantissa 0, so it gives 1024 x 2^-10 = 1.
    return sign * std::ldexp(1024 + mantissa, exponent - 25);
}

float FromBits(uint32_t bits) { return std::bit_cast<float>(bits); }

} // namespace

TEST(HalfFloat, EveryPatternConvertsToItsValueAndBack) {
    // The counter is wider than the pattern: a uint16_t would wrap to 0 after 0xFFFF and the loop
    // would not end.
    for (uint32_t h = 0; h < 0x10000; ++h) {
        const float f = HalfFloat::ToFloat(static_cast<uint16_t>(h));
        const double expected = HalfValue(static_cast<uint16_t>(h));
        if (std::isnan(expected)) {
            ASSERT_TRUE(std::isnan(f)) << std::hex << h;
            continue;
        }
        ASSERT_EQ(static_cast<double>(f), expected) << std::hex << h;
        // The equality above also holds between -0.0 and 0.0, so the sign of pattern 0x8000 needs
        // a check of its own.
        ASSERT_EQ(std::signbit(f), (h & 0x8000) != 0) << std::hex << h;
        ASSERT_EQ(HalfFloat::FromFloat(f), h) << std::hex << h;
    }
}

TEST(HalfFloat, ValuesBetweenTwoHalvesRoundToTheNearerTiesToEven) {
    // Every pair of neighbouring finite halves of either sign, from the subnormals up to
    // 65504 and the overflow step beyond it: the midpoint and the floats on both sides of it.
    for (uint32_t sign : {0u, 0x8000u}) {
        for (uint32_t h = 0; h < 0x7C00; ++h) {
            const uint16_t lo = static_cast<uint16_t>(sign | h), hi = static_cast<uint16_t>(sign | (h + 1));
            // 0x7C00 is infinity and has no midpoint with 65504, so the next step of the scale,
            // 65536, takes its place: (65504 + 65536) / 2 = 65520, the tie where overflow begins.
            const double mid = (HalfValue(lo) + (h + 1 == 0x7C00 ? (sign ? -65536.0 : 65536.0) : HalfValue(hi))) / 2;
            const float m = static_cast<float>(mid);
            ASSERT_EQ(static_cast<double>(m), mid) << "midpoints are floats";
            // Bit 0 of h is the last mantissa bit, so an even h makes lo the even neighbour. For h
            // = 0x7BFF it is hi, the infinity.
            const uint16_t even = (h & 1) ? hi : lo;
            ASSERT_EQ(HalfFloat::FromFloat(m), even) << std::hex << lo;
            ASSERT_EQ(HalfFloat::FromFloat(std::nextafter(m, 0.0f)), lo) << std::hex << lo;
            ASSERT_EQ(HalfFloat::FromFloat(std::nextafter(m, sign ? -INFINITY : INFINITY)), hi) << std::hex << lo;
        }
    }
}

TEST(HalfFloat, EdgeCases) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float value;
        uint16_t expected;
    } cases[] = {
        {"zero", 0.0f, 0x0000},
        {"negative zero", -0.0f, 0x8000},
        {"one", 1.0f, 0x3C00},
        {"largest half", 65504.0f, 0x7BFF},
        {"just below the overflow tie", std::nextafter(65520.0f, 0.0f), 0x7BFF},
        {"overflow tie goes to infinity", 65520.0f, 0x7C00},
        {"negative overflow", -1e6f, 0xFC00},
        {"largest float", std::numeric_limits<float>::max(), 0x7C00},
        {"infinity", inf, 0x7C00},
        {"negative infinity", -inf, 0xFC00},
        {"smallest normal half", 0x1p-14f, 0x0400},
        {"largest subnormal rounds up to the smallest normal", std::nextafter(0x1p-14f, 0.0f), 0x0400},
        {"smallest subnormal half", 0x1p-24f, 0x0001},
        {"half the smallest subnormal ties to zero", 0x1p-25f, 0x0000},
        {"just above that rounds up", std::nextafter(0x1p-25f, 1.0f), 0x0001},
        {"1.5 subnormal steps tie to 2", 0x1.8p-24f, 0x0002},
        {"2.5 subnormal steps tie to 2", 0x1.4p-23f, 0x0002},
        {"negative subnormal", -0x1p-24f, 0x8001},
        {"float subnormal", std::numeric_limits<float>::denorm_min(), 0x0000},
        {"negative float subnormal", -std::numeric_limits<float>::denorm_min(), 0x8000},
        {"tie between 1 and the next half goes down to even", 1.0f + 0x1p-11f, 0x3C00},
        {"tie above an odd mantissa goes up", 1.0f + 3 * 0x1p-11f, 0x3C02},
        {"rounding up carries into the exponent", 2.0f - 0x1p-12f, 0x4000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HalfFloat::FromFloat(c.value), c.expected) << c.name;
}

TEST(HalfFloat, NaNStaysNaNWithItsSign) {
    // 0x7F800001 sets only the lowest of the 23 mantissa bits, which a plain shift down to 10 bits
    // would drop.
    for (uint32_t bits : {0x7FC00000u, 0x7F800001u, 0x7FFFFFFFu, 0xFF800001u, 0x7FA00000u}) {
        const uint16_t h = HalfFloat::FromFloat(FromBits(bits));
        EXPECT_EQ(h & 0x7C00, 0x7C00) << std::hex << bits;
        EXPECT_NE(h & 0x03FF, 0) << "a signalling NaN with only low payload bits must not become infinity " << std::hex << bits;
        EXPECT_EQ((h & 0x8000) != 0, (bits & 0x80000000u) != 0) << std::hex << bits;
        EXPECT_TRUE(std::isnan(HalfFloat::ToFloat(h)));
    }
}

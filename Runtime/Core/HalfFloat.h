#pragma once

#include <bit>
#include <cstdint>

namespace Orvex {

// IEEE 754 binary16 conversions done on the bits, so the result is the same on every
// machine and compiler: float to half rounds to nearest, ties to even, like the hardware
// conversion (values from 65520 up become infinity, subnormal halves are kept, NaN stays
// NaN with the top bits of its payload, the sign of zero is kept).
class HalfFloat {
public:
    static uint16_t FromFloat(float value) {
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        const uint32_t sign = (bits >> 16) & 0x8000u;
        const uint32_t magnitude = bits & 0x7FFFFFFFu;

        if (magnitude > 0x7F800000u) // NaN: made quiet, so that no payload turns it into infinity
            return static_cast<uint16_t>(sign | 0x7E00u | ((magnitude >> 13) & 0x03FFu));
        if (magnitude >= 0x477FF000u) // 65520 and above round to infinity
            return static_cast<uint16_t>(sign | 0x7C00u);

        if (magnitude < 0x38800000u) { // below 2^-14: a subnormal half or zero
            const uint32_t exponent = magnitude >> 23;
            if (exponent < 102) // below 2^-25, or a float subnormal: rounds to zero
                return static_cast<uint16_t>(sign);
            // The value in units of 2^-24 is mantissa * 2^-(126 - exponent), shift 14..24.
            const uint32_t mantissa = (magnitude & 0x007FFFFFu) | 0x00800000u;
            const uint32_t shift = 126 - exponent;
            return static_cast<uint16_t>(sign | RoundShift(mantissa, shift));
        }

        // Normal: rebias the exponent, keep the top ten mantissa bits and round the rest.
        // A carry out of the mantissa moves into the exponent, which is the right result.
        const uint32_t truncated = ((magnitude - 0x38000000u) >> 13);
        return static_cast<uint16_t>(sign | RoundedUp(truncated, magnitude & 0x1FFFu, 0x1000u));
    }

    static float ToFloat(uint16_t half) {
        const uint32_t sign = uint32_t(half & 0x8000u) << 16;
        const uint32_t exponent = (half >> 10) & 0x1Fu;
        uint32_t mantissa = half & 0x03FFu;
        if (exponent == 0x1F)
            return std::bit_cast<float>(sign | 0x7F800000u | (mantissa << 13));
        if (exponent != 0)
            return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
        if (mantissa == 0)
            return std::bit_cast<float>(sign);
        // Subnormal half: normalise into a float.
        uint32_t e = 113;
        while ((mantissa & 0x0400u) == 0) {
            mantissa <<= 1;
            --e;
        }
        return std::bit_cast<float>(sign | (e << 23) | ((mantissa & 0x03FFu) << 13));
    }

private:
    // value >> shift, rounded half to even on the bits shifted out.
    static uint32_t RoundShift(uint32_t value, uint32_t shift) {
        return RoundedUp(value >> shift, value & ((1u << shift) - 1u), 1u << (shift - 1));
    }
    static uint32_t RoundedUp(uint32_t kept, uint32_t rest, uint32_t half) {
        return (rest > half || (rest == half && (kept & 1u))) ? kept + 1 : kept;
    }
};

} // namespace Orvex

#include "Runtime/Assets/OrvexAssetSpark.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <limits>

#include "Runtime/Assets/PlyVertexReader.h"
#include "Runtime/Core/HalfFloat.h"
#include "Runtime/Core/OrvexUtils.h"

namespace Orvex {

const float OrvexAssetSpark::SCALE_ZERO = static_cast<float>(std::exp(static_cast<double>(LN_SCALE_ZERO)));

namespace {

// Truncated to an integer, then its low byte. The values lie in 0..255; a NaN (from a NaN
// rotation) gives 0, which decodes as angle 0, the identity.
uint8_t TruncatedByte(double v) {
    if (std::isnan(v))
        return 0;
    return static_cast<uint8_t>(static_cast<int32_t>(std::clamp(v, 0.0, 255.0)));
}

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

// Four values x factor clamped to [-factor, factor] in single precision, rounded half to
// even; NaN gives 0. Rounding the float is rounding it widened to double, and the fraction
// of a clamped float is exact. Four lanes at once and free of data-dependent branches: this
// runs for every SH value of a file, and random fractions defeat branch prediction.
[[gnu::always_inline]] inline Int4 QuantiseSH(Float4 v, float factor) {
    Float4 t = v * factor;
    t = t < -factor ? Float4{} - factor : t; // NaN passes through both
    t = factor < t ? Float4{} + factor : t;
    t = t == t ? t : Float4{};
    const Float4 magnitude = (Float4)((Int4)t & 0x7FFFFFFF);
    const Int4 whole = __builtin_convertvector(magnitude, Int4);
    const Float4 fraction = magnitude - __builtin_convertvector(whole, Float4);
    const Int4 rounded = whole + (((fraction > 0.5f) | ((fraction == 0.5f) & whole)) & 1);
    return t < 0.0f ? -rounded : rounded;
}

// OrvexUtils::FloatToSByte of two values, widened from the low half of x: x * 127 in double,
// which is exact, NaN to 0, clamped to -127..127, rounded half to even. The results are in
// the two low lanes.
[[gnu::always_inline]] inline __m128i QuantiseSByte2(__m128 x) {
    __m128d v = _mm_mul_pd(_mm_cvtps_pd(x), _mm_set1_pd(127.0));
    v = _mm_and_pd(v, _mm_cmpord_pd(v, v));
    v = _mm_max_pd(_mm_min_pd(v, _mm_set1_pd(127.0)), _mm_set1_pd(-127.0));
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
    const __m128i whole = _mm_cvttpd_epi32(magnitude);
    const __m128d fraction = _mm_sub_pd(magnitude, _mm_cvtepi32_pd(whole));
    // The low 32 bits of each 64-bit mask, moved into lanes 0 and 1.
    const auto low = [](__m128d mask) { return _mm_shuffle_epi32(_mm_castpd_si128(mask), 0x08); };
    const __m128i up = _mm_or_si128(low(_mm_cmpgt_pd(fraction, _mm_set1_pd(0.5))),
                                    _mm_and_si128(low(_mm_cmpeq_pd(fraction, _mm_set1_pd(0.5))), whole));
    const __m128i rounded = _mm_add_epi32(whole, _mm_and_si128(up, _mm_set1_epi32(1)));
    const __m128i negative = low(_mm_cmplt_pd(v, _mm_setzero_pd()));
    return _mm_sub_epi32(_mm_xor_si128(rounded, negative), negative);
}

Int4 QuantiseSByte(Float4 x) {
    const __m128 v = (__m128)x;
    const __m128i lo = QuantiseSByte2(v), hi = QuantiseSByte2(_mm_movehl_ps(v, v));
    return (Int4)_mm_unpacklo_epi64(lo, hi);
}

// Count values in whole lanes, the last lanes 0. Built in registers from single values:
// storing the values and loading them four at a time would stall on every load, the
// processor forwarding a store only to a load of the same bytes.
template <size_t Count>
struct Lanes {
    static constexpr size_t k_Vectors = (Count + 3) / 4;
    Float4 v[k_Vectors];

    template <typename Value>
    [[gnu::always_inline]] static Lanes From(Value value) {
        const auto at = [&](size_t n) { return n < Count ? value(n) : 0.0f; };
        Lanes lanes;
#pragma GCC unroll 8
        for (size_t q = 0; q < k_Vectors; ++q)
            lanes.v[q] = Float4{at(4 * q), at(4 * q + 1), at(4 * q + 2), at(4 * q + 3)};
        return lanes;
    }
    static Lanes From(const float (&values)[Count]) {
        return From([&](size_t n) { return values[n]; });
    }
};

// The quantised values, lane for lane.
template <size_t Count, typename Quantise>
[[gnu::always_inline]] inline std::array<uint32_t, Lanes<Count>::k_Vectors * 4> QuantiseAll(const Lanes<Count>& lanes,
                                                                                        Quantise quantise) {
    std::array<uint32_t, Lanes<Count>::k_Vectors * 4> fields;
    for (size_t q = 0; q < Lanes<Count>::k_Vectors; ++q) {
        const Int4 v = quantise(lanes.v[q]);
        std::memcpy(fields.data() + 4 * q, &v, sizeof v);
    }
    return fields;
}

// Fields of Width bits in the little-endian bit stream of the words, field n at bit
// n x Width, so a field across a word boundary keeps its low bits at the top of the first word.
template <size_t Words, uint32_t Width, size_t Count>
[[gnu::always_inline]] inline std::array<uint32_t, Words> PackFields(const Lanes<Count>& sh, float factor) {
    static_assert(Count * Width < Words * 32 && Words * 32 <= 128, "the top bit stays 0");
    const auto fields = QuantiseAll(sh, [factor](Float4 v) { return QuantiseSH(v, factor); });
    unsigned __int128 stream = 0;
    // Unrolled, so that every shift is by a constant; variable 128-bit shifts branch.
#pragma GCC unroll 32
    for (uint32_t n = 0; n < Count; ++n)
        stream |= static_cast<unsigned __int128>(fields[n] & ((1u << Width) - 1u)) << (n * Width);
    std::array<uint32_t, Words> words;
    for (size_t k = 0; k < Words; ++k)
        words[k] = static_cast<uint32_t>(stream >> (32 * k));
    return words;
}

// Fifteen signed bytes in four words, value n in byte n mod 4 of word n div 4, the last byte 0.
[[gnu::always_inline]] inline std::array<uint32_t, 4> PackBytes(const Lanes<15>& sh) {
    const std::array<uint32_t, 16> bytes = QuantiseAll(sh, QuantiseSByte);
    std::array<uint32_t, 4> words;
    for (size_t k = 0; k < 4; ++k)
        words[k] = (bytes[4 * k] & 0xFF) | (bytes[4 * k + 1] & 0xFF) << 8 | (bytes[4 * k + 2] & 0xFF) << 16 |
                   (bytes[4 * k + 3] & 0xFF) << 24;
    return words;
}

// The m coefficients of one band from the file's channel-major SH group (c coefficients per
// channel, the band starting at coefficient o), as red, green, blue per coefficient.
template <size_t Count>
[[gnu::always_inline]] inline Lanes<Count> GatherBand(const float* group, int32_t c, int32_t o) {
    return Lanes<Count>::From([=](size_t n) { return group[int32_t(n % 3) * c + o + int32_t(n / 3)]; });
}

uint8_t ColorByte(float dc) {
    const float product = dc * OrvexAssetSpark::shC0;
    return OrvexUtils::FloatToByte(product + 0.5f);
}

} // namespace

void OrvexAssetSpark::Allocate() {
    PackedSplats = SplatArray<PackedSplat>(SplatCount);
    const size_t n = SplatCount;
    PackedSH1 = SHBands >= 1 ? SplatArray<uint32_t>(2 * n) : SplatArray<uint32_t>();
    PackedSH2 = SHBands >= 2 ? SplatArray<uint32_t>(4 * n) : SplatArray<uint32_t>();
    PackedSH3 = SHBands >= 3 ? SplatArray<uint32_t>(4 * n) : SplatArray<uint32_t>();
}

void OrvexAssetSpark::LoadFromPly(const std::string& plyPath, const ProgressCallback& progressCallback) {
    PlyVertexReader reader = BeginLoadFromPly(plyPath);
    Allocate();

    const PlyHeaderInfo& h = reader.Header();
    const uint32_t count = h.VertexCount;
    const int32_t position = h.PositionOffset, color = h.ColorOffset, opacity = h.OpacityOffset;
    const int32_t scale = h.ScaleOffset, rotation = h.RotationOffset, shOffset = h.SHOffset;
    const int32_t c = h.SHPropertyCount / 3;
    const uint8_t bands = SHBands;
    PackedSplat* const splats = PackedSplats.data();
    uint32_t* const sh1 = PackedSH1.data();
    uint32_t* const sh2 = PackedSH2.data();
    uint32_t* const sh3 = PackedSH3.data();

    for (uint32_t i = 0; i < count; ++i) {
        const PlyRecord f = reader.ReadRecord(i);
        // Every group is looked up before anything of the vertex is stored, so an index
        // error leaves the vertex out of the arrays and the bounds alike.
        const float* sh = bands > 0 ? f.Group(shOffset, 3 * c) : nullptr;
        const float* dc = f.Group(color, 3);
        const float alpha = f.At(opacity);
        const float* p = f.Group(position, 3);
        const float* s = f.Group(scale, 3);
        const float* r = f.Group(rotation, 4);

        if (bands >= 1) {
            const std::array<uint32_t, 2> words = PackFields<2, 7>(GatherBand<9>(sh, c, 0), 63.0f);
            std::copy(words.begin(), words.end(), sh1 + 2 * size_t(i));
        }
        if (bands >= 2) {
            const std::array<uint32_t, 4> words = PackBytes(GatherBand<15>(sh, c, 3));
            std::copy(words.begin(), words.end(), sh2 + 4 * size_t(i));
        }
        if (bands >= 3) {
            const std::array<uint32_t, 4> words = PackFields<4, 6>(GatherBand<21>(sh, c, 8), 31.0f);
            std::copy(words.begin(), words.end(), sh3 + 4 * size_t(i));
        }

        const Engine::Vector3 xyz(p[0], p[1], p[2]);
        GrowBounds(i, xyz);
        splats[i] = PackSplat(Engine::Vector4(dc[0], dc[1], dc[2], alpha), xyz, Engine::Vector3(s[0], s[1], s[2]),
                              Engine::Quaternion(r[0], r[1], r[2], r[3]));
        if (progressCallback)
            progressCallback("Reading vertices", static_cast<float>(i) / static_cast<float>(count));
    }
}

OrvexAssetSpark::PackedSplat OrvexAssetSpark::PackSplat(Engine::Vector4 color, Engine::Vector3 position,
                                                        Engine::Vector3 scale, Engine::Quaternion rotation) {
    const uint32_t red = ColorByte(color.x), green = ColorByte(color.y), blue = ColorByte(color.z);
    const uint32_t alpha = OrvexUtils::FloatToByte(OrvexUtils::Sigmoid(color.w));
    const uint32_t px = HalfFloat::FromFloat(position.x);
    const uint32_t py = HalfFloat::FromFloat(position.y);
    const uint32_t pz = HalfFloat::FromFloat(position.z);
    const std::array<uint8_t, 3> quat = EncodeQuatOctXy88R8(rotation);
    const uint32_t s0 = EncodeScaleOnLogScale(std::exp(scale.x));
    const uint32_t s1 = EncodeScaleOnLogScale(std::exp(scale.y));
    const uint32_t s2 = EncodeScaleOnLogScale(std::exp(scale.z));

    PackedSplat packed;
    packed.x = red | green << 8 | blue << 16 | alpha << 24;
    packed.y = px | py << 16;
    packed.z = pz | uint32_t(quat[0]) << 16 | uint32_t(quat[1]) << 24;
    packed.w = s0 | s1 << 8 | s2 << 16 | uint32_t(quat[2]) << 24;
    return packed;
}

std::array<uint8_t, 3> OrvexAssetSpark::EncodeQuatOctXy88R8(Engine::Quaternion quat) {
    float x = quat.x, y = quat.y, z = quat.z, w = quat.w;
    const float length = std::sqrt(w * w + (z * z + (x * x + y * y)));
    if (length < std::numeric_limits<float>::denorm_min()) {
        x = 0, y = 0, z = 0, w = 1;
    } else {
        x /= length, y /= length, z /= length, w /= length;
    }
    // q and -q are the same rotation; keeping w >= 0 puts the angle in 0..pi.
    if (w < 0)
        x = -x, y = -y, z = -z, w = -w;
    const double theta = std::acos(static_cast<double>(w));

    const float axisLength = std::sqrt(z * z + (y * y + x * x));
    float ax = 1, ay = 0, az = 0;
    if (!(static_cast<double>(axisLength) < 1e-6))
        ax = x / axisLength, ay = y / axisLength, az = z / axisLength;

    // Octahedral projection; the lower half is folded over the diagonals.
    const float sum = std::abs(az) + (std::abs(ay) + std::abs(ax));
    float p = ax / sum, q = ay / sum;
    if (az < 0) {
        const float folded = p > 0 ? 1 - std::abs(q) : -(1 - std::abs(q));
        q = q > 0 ? 1 - std::abs(p) : -(1 - std::abs(p));
        p = folded;
    }
    const float u = (p * 0.5f + 0.5f) * 255.0f;
    const float v = (q * 0.5f + 0.5f) * 255.0f;
    const double angle = 2.0 * theta * 81.16902097686662; // 255 / pi
    return {TruncatedByte(OrvexUtils::RoundHalfToEven(static_cast<double>(u))),
            TruncatedByte(OrvexUtils::RoundHalfToEven(static_cast<double>(v))),
            TruncatedByte(OrvexUtils::RoundHalfToEven(angle))};
}

namespace {

// The scale code by its formula: log in double, then rounded half to even and clamped.
uint8_t ScaleCodeByFormula(float scale) {
    if (scale < OrvexAssetSpark::SCALE_ZERO)
        return 0;
    const double d = (std::log(static_cast<double>(scale)) - static_cast<double>(OrvexAssetSpark::LN_SCALE_MIN)) *
                         static_cast<double>(OrvexAssetSpark::LN_SCALE_SCALE) +
                     1.0;
    const double code = OrvexUtils::RoundHalfToEven(d);
    // A NaN scale gets the code of the smallest scales.
    if (std::isnan(code))
        return 0;
    return static_cast<uint8_t>(std::clamp(code, 1.0, 255.0));
}

// The formula's codes without its log. Adjacent floats differ in log by far more than the
// double log's error, so the code never falls as the scale grows, and each code k has a
// smallest scale first[k], found by bisection on the float bits. A bucket of 1/16 of a
// binade spans less than one code (codes are a factor of e^(1/12.1) apart), so the code at
// the bucket's start and one or two threshold tests give the formula's code.
class ScaleCodeTable {
public:
    ScaleCodeTable() {
        first[0] = 0.0f;
        for (uint32_t k = 1; k <= 255; ++k) {
            uint32_t lo = std::bit_cast<uint32_t>(OrvexAssetSpark::SCALE_ZERO), hi = 0x7F800000u; // code(hi) = 255
            while (lo < hi) {
                const uint32_t mid = lo + (hi - lo) / 2;
                if (ScaleCodeByFormula(std::bit_cast<float>(mid)) >= k)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            first[k] = std::bit_cast<float>(lo);
        }
        first[256] = first[257] = std::numeric_limits<float>::quiet_NaN(); // never reached
        for (uint32_t b = 0; b < k_Buckets; ++b)
            start[b] = ScaleCodeByFormula(std::bit_cast<float>(b << k_BucketShift));
    }

    uint8_t Code(float scale) const {
        if (!(scale >= OrvexAssetSpark::SCALE_ZERO)) // NaN too
            return 0;
        uint32_t code = start[std::bit_cast<uint32_t>(scale) >> k_BucketShift];
        code += first[code + 1] <= scale;
        code += first[code + 1] <= scale;
        return static_cast<uint8_t>(code);
    }

private:
    static constexpr uint32_t k_BucketShift = 19; // exponent and four mantissa bits
    static constexpr uint32_t k_Buckets = 0x80000000u >> k_BucketShift;
    float first[258];
    uint8_t start[k_Buckets];
};

const ScaleCodeTable& ScaleCodes() {
    static const ScaleCodeTable table;
    return table;
}

} // namespace

uint8_t OrvexAssetSpark::EncodeScaleOnLogScale(float scale) { return ScaleCodes().Code(scale); }

std::array<uint32_t, 2> OrvexAssetSpark::PackSH1(const float (&sh)[9]) {
    return PackFields<2, 7>(Lanes<9>::From(sh), 63.0f);
}

std::array<uint32_t, 4> OrvexAssetSpark::PackSH2(const float (&sh)[15]) {
    return PackBytes(Lanes<15>::From(sh));
}

std::array<uint32_t, 4> OrvexAssetSpark::PackSH3(const float (&sh)[21]) {
    return PackFields<4, 6>(Lanes<21>::From(sh), 31.0f);
}

uint32_t OrvexAssetSpark::PackSint8Bytes(float b0, float b1, float b2, float b3) {
    const auto byte = [](float b) { return static_cast<uint32_t>(static_cast<uint8_t>(OrvexUtils::FloatToSByte(b))); };
    return byte(b0) | byte(b1) << 8 | byte(b2) << 16 | byte(b3) << 24;
}

} // namespace Orvex

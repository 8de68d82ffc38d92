/*
 * Tests how splats are packed into four-word records and separate SH words, and how a PLY file is
 * loaded into them. The quantiser tests call the packing functions directly, reaching the private
 * ones through a access struct, and compare them with literal words or with the formula. The
 * fixture tests write small PLY files, load them and check records, bounds, progress and errors.
 * The last two load a file of 1000 real splats and compare it with the uncompressed asset and with
 * a scalar recomputation of each word from the raw record.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "Engine/Core/Errors.h"
#include "PlyFixture.h"
#include "Runtime/Assets/OrvexAssetSpark.h"
#include "Runtime/Assets/OrvexAssetUncompressed.h"
#include "Runtime/Assets/PlyVertexReader.h"
#include "Runtime/Core/HalfFloat.h"
#include "Runtime/Core/OrvexUtils.h"

using Engine::Quaternion;
using Engine::Vector3;
using Engine::Vector4;
using Orvex::OrvexAssetSpark;
using Words = std::vector<uint32_t>;

namespace Orvex {
// The private quantisers, for the tests.
struct OrvexAssetSparkTestAccess {
    static uint8_t EncodeScaleOnLogScale(float s) { return OrvexAssetSpark::EncodeScaleOnLogScale(s); }
    static Words PackSH1(const float (&sh)[9]) { return ToWords(OrvexAssetSpark::PackSH1(sh)); }
    static Words PackSH2(const float (&sh)[15]) { return ToWords(OrvexAssetSpark::PackSH2(sh)); }
    static Words PackSH3(const float (&sh)[21]) { return ToWords(OrvexAssetSpark::PackSH3(sh)); }
    static uint32_t PackSint8Bytes(float a, float b, float c, float d) { return OrvexAssetSpark::PackSint8Bytes(a, b, c, d); }

    // Copies an array of any length into a vector, so that results of two and of four words have
    // one type and can stand in the same table.
    template <size_t N>
    static Words ToWords(const std::array<uint32_t, N>& a) { return Words(a.begin(), a.end()); }
};
} // namespace Orvex

namespace {

using Access = Orvex::OrvexAssetSparkTestAccess;

Words Record(const OrvexAssetSpark::PackedSplat& s) { return {s.x, s.y, s.z, s.w}; }

// The byte of the record word `word` (0..3 for x..w) at byte `index`.
uint32_t Byte(const OrvexAssetSpark::PackedSplat& s, int word, int index) {
    // Byte 0 is the least significant one. In the reference splat z is 0x80FF4200, so word 2, byte
    // 3 is 0x80 and byte 2 is 0xFF.
    return (Record(s)[word] >> (8 * index)) & 0xFF;
}

// The reference splat with one attribute changed.
OrvexAssetSpark::PackedSplat Pack(Vector4 color = {0, 0, 0, 0}, Vector3 scale = {0, 0, 0},
                                  Quaternion rotation = {0, 0, 0, 1}, Vector3 position = {1, 2, 3}) {
    // Pack takes the position last but PackSplat takes it second. Position and scale are both
    // Vector3, so swapping them here would still compile.
    return OrvexAssetSpark::PackSplat(color, position, scale, rotation);
}

// Rotation codes U, V, angle from the packed record.
Words RotationCodes(const OrvexAssetSpark::PackedSplat& s) { return {Byte(s, 2, 2), Byte(s, 2, 3), Byte(s, 3, 3)}; }

template <size_t N>
std::array<float, N> Filled(float v) {
    std::array<float, N> a;
    a.fill(v);
    return a;
}

// The quantisers take a reference to a built-in array, which std::array does not convert to. The
// result refers to the storage of a, so it must not outlive it; PackFieldsOf uses it within a
// single call.
template <size_t N>
const float (&AsArray(const std::array<float, N>& a))[N] {
    return *reinterpret_cast<const float(*)[N]>(a.data());
}

// The length picks the band, three channels per coefficient: 9 values for band 1, 15 for band 2,
// 21 for band 3. Another length does not compile, since its array type would not match the
// parameter of PackSH3.
template <size_t N>
Words PackFieldsOf(const std::array<float, N>& values) {
    if constexpr (N == 9)
        return Access::PackSH1(AsArray(values));
    else if constexpr (N == 15)
        return Access::PackSH2(AsArray(values));
    else
        return Access::PackSH3(AsArray(values));
}

// With all other values 0, the bits set in the result show both the code of the value and where
// its field lies.
template <size_t N>
Words PackOne(size_t index, float value) {
    std::array<float, N> a = Filled<N>(0.0f);
    a[index] = value;
    return PackFieldsOf(a);
}

} // namespace

TEST(OrvexAssetSparkQuantisers, ExamplesOfTheFormat) {
    struct Case {
        std::string name;
        Words got;
        Words expected;
    };
    // The scale inputs are logarithms. Log scale 0 gives (0 + 12) x 12.095 + 1 = 146.1, code 146,
    // and 1 gives 158.2, code 158. For the SH word boundary: field 4 of SH1 starts at bit 28, and
    // -1.0 becomes -63, in 7 bits 0x41. Its low four bits put 0x10000000 into the first word and
    // its upper three put 4 into the second.
    const Case cases[] = {
        {"reference splat", Record(Pack()), {0x80808080, 0x40003C00, 0x80FF4200, 0x00929292}},

        // Scale codes of scale_0 (with scale_1 = 0 and scale_2 = 1 beside it).
        {"scale 0", {Byte(Pack({}, {0, 0, 1}), 3, 0), Byte(Pack({}, {0, 0, 1}), 3, 1), Byte(Pack({}, {0, 0, 1}), 3, 2)}, {146, 146, 158}},
        {"scale 1", {Byte(Pack({}, {1, 0, 1}), 3, 0)}, {158}},
        {"scale -1", {Byte(Pack({}, {-1, 0, 1}), 3, 0)}, {134}},
        {"scale -12", {Byte(Pack({}, {-12, 0, 1}), 3, 0)}, {1}},
        {"scale 9", {Byte(Pack({}, {9, 0, 1}), 3, 0)}, {255}},
        {"scale 10 clamped", {Byte(Pack({}, {10, 0, 1}), 3, 0)}, {255}},
        {"scale -20 clamped", {Byte(Pack({}, {-20, 0, 1}), 3, 0)}, {1}},
        {"scale -31 below SCALE_ZERO", {Byte(Pack({}, {-31, 0, 1}), 3, 0)}, {0}},
        {"scale placement", {Byte(Pack({}, {9, -12, -31}), 3, 0), Byte(Pack({}, {9, -12, -31}), 3, 1), Byte(Pack({}, {9, -12, -31}), 3, 2)}, {255, 1, 0}},

        // Rotation codes (U, V, angle).
        {"rotation identity", RotationCodes(Pack({}, {}, {0, 0, 0, 1})), {255, 128, 0}},
        {"rotation zero length", RotationCodes(Pack({}, {}, {0, 0, 0, 0})), {255, 128, 0}},
        {"rotation negated identity", RotationCodes(Pack({}, {}, {0, 0, 0, -1})), {255, 128, 0}},
        {"rotation half turn about +z", RotationCodes(Pack({}, {}, {0, 0, 1, 0})), {128, 128, 255}},
        {"rotation half turn about -z", RotationCodes(Pack({}, {}, {0, 0, -1, 0})), {0, 0, 255}},
        {"rotation half turn about x", RotationCodes(Pack({}, {}, {1, 0, 0, 0})), {255, 128, 255}},
        {"rotation half turn about y", RotationCodes(Pack({}, {}, {0, 1, 0, 0})), {128, 255, 255}},

        // Colour bytes from f_dc, in red, green and blue; opacity bytes.
        {"f_dc 0, 1, -1", {Byte(Pack({0, 1, -1, 0}), 0, 0), Byte(Pack({0, 1, -1, 0}), 0, 1), Byte(Pack({0, 1, -1, 0}), 0, 2)}, {128, 199, 56}},
        {"f_dc 2, -2", {Byte(Pack({2, -2, 0, 0}), 0, 0), Byte(Pack({2, -2, 0, 0}), 0, 1)}, {255, 0}},
        {"opacity 0, 10, -10", {Byte(Pack({0, 0, 0, 0}), 0, 3), Byte(Pack({0, 0, 0, 10}), 0, 3), Byte(Pack({0, 0, 0, -10}), 0, 3)}, {128, 255, 0}},

        // SH words.
        {"SH1 of nine 1.0", PackFieldsOf(Filled<9>(1.0f)), {0xF7EFDFBF, 0x3F7EFDFB}},
        {"SH1 of -1.0 at 4, across the words", PackOne<9>(4, -1.0f), {0x10000000, 0x00000004}},
        {"SH3 of twenty-one 1.0", PackFieldsOf(Filled<21>(1.0f)), {0xDF7DF7DF, 0xF7DF7DF7, 0x7DF7DF7D, 0x1F7DF7DF}},
        {"SH3 of -1.0 at 5 and 10, both across words",
         [] {
             // Fields of 6 bits start at bits 30 and 60 here, and -1.0 is -31, in 6 bits 0x21.
             // Field 5 leaves its low two bits in word 0 and 8 in word 1; field 10 leaves its low
             // four bits at the top of word 1 and 2 in word 2.
             std::array<float, 21> a = Filled<21>(0.0f);
             a[5] = a[10] = -1.0f;
             return PackFieldsOf(a);
         }(),
         {0x40000000, 0x10000008, 0x00000002, 0}},
        {"SH1 fields of 0.5, -0.5, 2.0", {PackOne<9>(0, 0.5f)[0], PackOne<9>(0, -0.5f)[0], PackOne<9>(0, 2.0f)[0]}, {0x20, 0x60, 0x3F}},
        {"SH3 fields of 0.5, -0.5, 2.0", {PackOne<21>(0, 0.5f)[0], PackOne<21>(0, -0.5f)[0], PackOne<21>(0, 2.0f)[0]}, {0x10, 0x30, 0x1F}},
        {"SH2 bytes of 0.5, -0.5, 2.0, -2.0", {Access::PackSint8Bytes(0.5f, -0.5f, 2.0f, -2.0f)}, {0x81'7F'C0'40}},
        {"SH2 places value n in byte n mod 4 of word n div 4, the last byte 0",
         [] {
             // Value n is (n + 1) / 127, which the factor 127 turns into code n + 1, so each byte
             // names its own place.
             std::array<float, 15> a = Filled<15>(0.0f);
             for (size_t n = 0; n < 15; ++n)
                 a[n] = float(n + 1) / 127.0f;
             return PackFieldsOf(a);
         }(),
         {0x04030201, 0x08070605, 0x0C0B0A09, 0x000F0E0D}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(OrvexAssetSparkQuantisers, ConstantsAndTheScaleZeroThreshold) {
    // The factor spreads the 254 steps between codes 1 and 255 over the log range -12 to 9: 254 /
    // 21 = 12.0952. Both constants are compared exactly, because a change in the last bit could
    // move a code boundary.
    EXPECT_EQ(OrvexAssetSpark::LN_SCALE_SCALE, 12.095237731933594f);
    EXPECT_EQ(std::bit_cast<uint32_t>(OrvexAssetSpark::SCALE_ZERO), 0x29D2B706u);
    // The threshold itself belongs to code 1; the float just below it, zero and negative scales
    // get 0.
    EXPECT_EQ(Access::EncodeScaleOnLogScale(std::nextafter(OrvexAssetSpark::SCALE_ZERO, 0.0f)), 0);
    EXPECT_EQ(Access::EncodeScaleOnLogScale(OrvexAssetSpark::SCALE_ZERO), 1);
    EXPECT_EQ(Access::EncodeScaleOnLogScale(0.0f), 0);
    EXPECT_EQ(Access::EncodeScaleOnLogScale(-1.0f), 0);
    EXPECT_EQ(Access::EncodeScaleOnLogScale(std::numeric_limits<float>::infinity()), 255);
}

TEST(OrvexAssetSparkQuantisers, ScaleCodesAreTheLogFormulaAtEveryCodeBoundary) {
    // The codes come from a table; around each boundary between two codes, and at the
    // ends, every float must get the code of the formula with the double log.
    const auto formula = [](float scale) -> uint32_t {
        // A NaN fails this comparison and goes on to the logarithm, so it is caught below, before
        // the cast to an integer, which is undefined for NaN.
        if (scale < OrvexAssetSpark::SCALE_ZERO)
            return 0;
        const double d = (std::log(double(scale)) + 12.0) * double(OrvexAssetSpark::LN_SCALE_SCALE) + 1.0;
        const double code = Orvex::OrvexUtils::RoundHalfToEven(d);
        return std::isnan(code) ? 0 : uint32_t(std::clamp(code, 1.0, 255.0));
    };
    // The steps above the largest float reach infinity at +1 and NaNs from +2, so this centre
    // covers the non-finite inputs as well.
    std::vector<float> centres = {OrvexAssetSpark::SCALE_ZERO, std::numeric_limits<float>::max()};
    // Setting d = k + 0.5 in the formula and solving for the log gives (k - 0.5) / LN_SCALE_SCALE
    // - 12. At k = 255 there is no next code, and the clamp must hold 255 on both sides.
    for (int k = 1; k <= 255; ++k) // where d is k + 0.5, the boundary of codes k and k + 1
        centres.push_back(float(std::exp((k - 0.5) / double(OrvexAssetSpark::LN_SCALE_SCALE) - 12.0)));
    for (float centre : centres)
        for (int32_t step = -300; step <= 300; ++step) {
            // Neighbouring positive floats have neighbouring bit patterns, so adding to the bits
            // walks float by float. A negative step becomes a large unsigned number, and the
            // wrapping sum then subtracts.
            const float scale = std::bit_cast<float>(std::bit_cast<uint32_t>(centre) + uint32_t(step));
            ASSERT_EQ(Access::EncodeScaleOnLogScale(scale), formula(scale)) << scale;
        }
}

TEST(OrvexAssetSparkQuantisers, TiesRoundToEven) {
    // 30.5 / 63 whose single-precision product with 63 is exactly 30.5: the field is 30, not 31.
    const float v7 = 30.5f / 63.0f;
    // Makes sure that the input really is a tie in single precision; otherwise the result 30 would
    // say nothing about the rounding of ties.
    ASSERT_EQ(v7 * 63.0f, 30.5f);
    EXPECT_EQ(PackOne<9>(0, v7)[0], 30u);
    // Negative codes are stored in two's complement, cut to the field: -30 & 0x7F is 98.
    EXPECT_EQ(PackOne<9>(0, -v7)[0], uint32_t(-30 & 0x7F));
    const float v6 = 14.5f / 31.0f;
    ASSERT_EQ(v6 * 31.0f, 14.5f);
    EXPECT_EQ(PackOne<21>(0, v6)[0], 14u);
}

TEST(OrvexAssetSparkQuantisers, ARotationAndItsNegationPackAlike) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < 200; ++i) {
        const Quaternion q(u(random), u(random), u(random), u(random));
        // With w = 0 the sign of the rotation is not settled by w, and a half turn and its
        // negation can differ: the examples above give {128, 128, 255} about +z and {0, 0, 255}
        // about -z.
        if (q.w == 0)
            continue;
        EXPECT_EQ(OrvexAssetSpark::EncodeQuatOctXy88R8(q), OrvexAssetSpark::EncodeQuatOctXy88R8(Quaternion(-q.x, -q.y, -q.z, -q.w)));
        // Length does not matter either.
        EXPECT_EQ(OrvexAssetSpark::EncodeQuatOctXy88R8(q), OrvexAssetSpark::EncodeQuatOctXy88R8(Quaternion(3 * q.x, 3 * q.y, 3 * q.z, 3 * q.w)));
    }
}

TEST(OrvexAssetSparkQuantisers, NonFiniteInputsStayDefined) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // A NaN rotation gets angle code 0, which decodes as the identity whatever the axis.
    EXPECT_EQ(RotationCodes(Pack({}, {}, {nan, 0, 0, 1}))[2], 0u);
    // A NaN scale gets code 0, like the smallest scales; an infinite one the largest code.
    EXPECT_EQ(Byte(Pack({}, {nan, inf, -inf}), 3, 0), 0u);
    // The inputs are log scales: the exponential of infinity is infinity, which clamps to 255, and
    // that of minus infinity is 0, which lies below SCALE_ZERO.
    EXPECT_EQ(Byte(Pack({}, {nan, inf, -inf}), 3, 1), 255u);
    EXPECT_EQ(Byte(Pack({}, {nan, inf, -inf}), 3, 2), 0u);
    // NaN colour and opacity give byte 0; NaN SH values field 0.
    EXPECT_EQ(Record(Pack({nan, nan, nan, nan})), Record(Pack({-5, -5, -5, -20})));
    // Fields 4 here and 5 in the next check straddle two words, so a NaN that left stray bits
    // would show in either word.
    EXPECT_EQ(PackOne<9>(4, nan), Words({0, 0}));
    EXPECT_EQ(PackOne<21>(5, nan), Words({0, 0, 0, 0}));
    // Positions beyond the 16-bit range become infinities.
    EXPECT_EQ(Pack({}, {}, {0, 0, 0, 1}, {1e5f, -1e5f, 0}).y, 0xFC007C00u);
}

namespace {

// Records in PlyFixture::SplatProperties(shCount) order.
void AppendRecord(std::vector<float>& records, Vector3 p, Vector4 color, Vector3 scale, Vector4 rot,
                  const std::vector<float>& sh = {}) {
    // The order has to match the property list: position, three fillers, colour, the SH values if
    // there are any, then opacity, scale and rotation. Without SH that makes 17 floats, with
    // scale_0 at index 10.
    records.insert(records.end(), {p.x, p.y, p.z, 0, 0, 0, color.x, color.y, color.z});
    records.insert(records.end(), sh.begin(), sh.end());
    records.insert(records.end(), {color.w, scale.x, scale.y, scale.z, rot.x, rot.y, rot.z, rot.w});
}

class OrvexAssetSparkTest : public PlyFixture {
protected:
    // The test framework builds a new fixture for each test, so each starts with an empty asset;
    // loads within one test share it.
    OrvexAssetSpark asset;
};

// The signed field of band `band` for value n, from the asset's words of splat 0.
int32_t Field(const OrvexAssetSpark& a, int band, uint32_t n) {
    // The cast to int8_t extends the sign, so byte 0xC0 reads as -64.
    if (band == 2)
        return static_cast<int8_t>((a.PackedSH2[n / 4] >> (8 * (n % 4))) & 0xFF);
    const uint32_t width = band == 1 ? 7 : 6;
    const Orvex::SplatArray<uint32_t>& words = band == 1 ? a.PackedSH1 : a.PackedSH3;
    // Joining the words into one 128-bit number lets a field that crosses a word boundary be read
    // with a single shift. Band 1 uses 9 x 7 = 63 bits and band 3 uses 21 x 6 = 126, so both fit.
    unsigned __int128 stream = 0;
    for (size_t k = 0; k < (band == 1 ? 2u : 4u); ++k)
        stream |= static_cast<unsigned __int128>(words[k]) << (32 * k);
    const uint32_t raw = static_cast<uint32_t>(stream >> (n * width)) & ((1u << width) - 1);
    // A set top bit marks a negative code: in band 3, raw 0x30 is 48, and 48 - 64 = -16.
    return (raw & (1u << (width - 1))) ? int32_t(raw) - int32_t(1u << width) : int32_t(raw);
}

} // namespace

TEST_F(OrvexAssetSparkTest, NewAssetIsEmpty) {
    EXPECT_EQ(asset.Compression(), Orvex::CompressionMode::Spark);
    EXPECT_EQ(asset.SplatCount, 0u);
    EXPECT_TRUE(asset.PackedSplats.empty());
}

TEST_F(OrvexAssetSparkTest, StoresEachVertexPackedAndGrowsTheBounds) {
    // The values mix ordinary inputs with ones that must clamp, such as colour 2 and log scale
    // -31, and a rotation of length zero.
    const Vector4 colors[] = {{0, 1, -1, 10}, {2, -2, 0.5f, -1}, {0, 0, 0, 0}};
    const Vector3 positions[] = {{1, 2, 3}, {-1, 0.5f, 5}, {3, -2, 4}};
    const Vector3 scales[] = {{0, 1, -1}, {-12, 9, -31}, {0.25f, -3, 2}};
    const Vector4 rotations[] = {{0, 0, 0, 1}, {0.2f, -0.4f, -0.7f, -0.5f}, {0, 0, 0, 0}};
    std::vector<float> records;
    for (int i = 0; i < 3; ++i)
        AppendRecord(records, positions[i], colors[i], scales[i], rotations[i]);
    std::vector<float> progress;
    asset.LoadFromPly(WriteFile("three.ply", SplatHeader("3", SplatProperties()), records),
                      [&](std::string_view info, float value) {
                          EXPECT_EQ(info, "Reading vertices");
                          progress.push_back(value);
                      });
    ASSERT_EQ(asset.SplatCount, 3u);
    EXPECT_EQ(asset.SHBands, 0);
    for (int i = 0; i < 3; ++i) {
        // The file's fourth rotation value is the real part.
        const Quaternion q(rotations[i].x, rotations[i].y, rotations[i].z, rotations[i].w);
        EXPECT_EQ(asset.PackedSplats[i], OrvexAssetSpark::PackSplat(colors[i], positions[i], scales[i], q)) << i;
    }
    // The literal words catch an error that PackSplat and the loader would share. The first word
    // holds, from the low byte, 128, 199, 56 and 255 for colour 0, 1, -1 and opacity 10; the last
    // holds 146, 158 and 134 for scales 0, 1, -1.
    EXPECT_EQ(Record(asset.PackedSplats[0]), Words({0xFF38C780, 0x40003C00, 0x80FF4200, 0x00869E92}));
    // In x the positions run from -1 to 3, which gives centre 1 and half extent 2.
    EXPECT_EQ(asset.Bounds, Engine::Bounds({1, 0, 4}, {2, 2, 1}));
    // Progress is the vertex index divided by the count, so it starts at 0 and does not reach 1.
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 1.0f / 3.0f, 2.0f / 3.0f}));
    EXPECT_TRUE(asset.PackedSH1.empty() && asset.PackedSH2.empty() && asset.PackedSH3.empty())
        << "no SH properties, no SH words";
}

// The file holds all red coefficients, then green, then blue. Member 22 of 45 is 1 x 15 + 7:
// green, coefficient 7. Band 1 takes coefficients 0 to 2 and band 2 takes 3 to 7, so this is
// coefficient 4 of band 2, and its value number is 3 x 4 + 1 = 13.
TEST_F(OrvexAssetSparkTest, SHValuesAreTakenCoefficientByCoefficientFromTheChannelMajorFile) {
    // One file member at 0.5, all others 0: exactly one field of one band holds the code of 0.5.
    struct Case {
        int shCount;
        int member; // index in the file's f_rest group
        int band;
        uint32_t value; // 3 x coefficient-in-band + channel
    } cases[] = {
        {9, 0, 1, 0},   {9, 4, 1, 4},   {9, 6, 1, 2},    {9, 8, 1, 8},  {24, 11, 2, 1}, {24, 23, 2, 14},
        {45, 0, 1, 0},  {45, 16, 1, 4}, {45, 32, 1, 8},  {45, 3, 2, 0}, {45, 22, 2, 13}, {45, 38, 3, 2},
        {45, 14, 3, 18}, {45, 44, 3, 20},
    };
    for (const Case& c : cases) {
        std::vector<float> sh(c.shCount, 0.0f);
        sh[c.member] = 0.5f;
        std::vector<float> records;
        AppendRecord(records, {0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}, sh);
        // A new asset for each case, so that no words of a case with more bands can be left over.
        OrvexAssetSpark loaded;
        loaded.LoadFromPly(WriteFile("sh.ply", SplatHeader("1", SplatProperties(c.shCount)), records));
        const int bands = c.shCount == 9 ? 1 : c.shCount == 24 ? 2 : 3;
        ASSERT_EQ(loaded.SHBands, bands);
        EXPECT_EQ(loaded.PackedSH1.size(), 2u);
        EXPECT_EQ(loaded.PackedSH2.size(), bands >= 2 ? 4u : 0u);
        EXPECT_EQ(loaded.PackedSH3.size(), bands >= 3 ? 4u : 0u);
        // Indexed by band, which starts at 1, so entry 0 is a filler.
        const uint32_t counts[] = {0, 9, 15, 21};
        for (int band = 1; band <= bands; ++band)
            for (uint32_t n = 0; n < counts[band]; ++n) {
                // The products of 0.5 with 63, 127 and 31 are 31.5, 63.5 and 15.5, ties that go to
                // the even codes 32, 64 and 16.
                const int32_t code = band == 1 ? 32 : band == 2 ? 64 : 16;
                EXPECT_EQ(Field(loaded, band, n), band == c.band && n == c.value ? code : 0)
                    << "member " << c.member << " of " << c.shCount << ", band " << band << " value " << n;
            }
    }
}

TEST_F(OrvexAssetSparkTest, RefusesFilesAsTheSharedLoadSequenceDoes) {
    std::vector<std::string> noScale = SplatProperties();
    // Renaming keeps the record at 17 floats, so the missing name is the only reason for refusal.
    noScale[10] = "renamed";
    ASSERT_EQ(SplatProperties()[10], "scale_0");
    EXPECT_EQ(LoadError<Engine::NotSupportedError>(asset, WriteFile("sh15.ply", SplatHeader("1", SplatProperties(15)), std::vector<float>(32))),
              "unexpected SH property count 15");
    EXPECT_EQ(asset.SHBands, 1) << "the header's values stay set";
    EXPECT_TRUE(asset.PackedSplats.empty());
    EXPECT_EQ(LoadError<Engine::NotSupportedError>(asset, WriteFile("noscale.ply", SplatHeader("1", noScale), std::vector<float>(17))),
              "missing required properties in PLY header");

    // Seven whole records and 5 bytes of the eighth, of ten declared: refused before any array is made.
    std::vector<float> records(7 * 17, 0.0f);
    EXPECT_EQ(LoadError<Engine::EndOfFileError>(asset, WriteFile("short.ply", SplatHeader("10", SplatProperties()), records, "12345")),
              "unexpected end of file, got 5 bytes at vertex 7");
    EXPECT_EQ(asset.SplatCount, 10u);
    EXPECT_TRUE(asset.PackedSplats.empty());
    // A record with 45 SH values has 62 floats, or 248 bytes. The file holds 7 x 68 = 476 bytes,
    // which is one record and 228 bytes of the next.
    EXPECT_EQ(LoadError<Engine::EndOfFileError>(asset, WriteFile("huge.ply", SplatHeader("4000000000", SplatProperties(45)), records)),
              "unexpected end of file, got 228 bytes at vertex 1");
    EXPECT_TRUE(asset.PackedSplats.empty() && asset.PackedSH3.empty());

    // SH properties without "f_rest_0": the SH group lies outside the record.
    std::vector<std::string> noFirstSh = SplatProperties(9);
    // Index 9 is where the SH group starts. The file still has all of its 26 floats, so the load
    // cannot fail for being too short.
    noFirstSh[9] = "f_rest_x";
    EXPECT_THROW(asset.LoadFromPly(WriteFile("nofirst.ply", SplatHeader("1", noFirstSh), std::vector<float>(26))),
                 Engine::IndexOutOfRangeError);
    EXPECT_THROW(asset.LoadFromPly((Folder() / "absent.ply").string()), Engine::FileError);
}

TEST_F(OrvexAssetSparkTest, NoVerticesLeaveEmptyArraysAndTheBoundsUntouched) {
    int calls = 0;
    asset.LoadFromPly(WriteFile("none.ply", SplatHeader("0", SplatProperties(45))), [&](std::string_view, float) { ++calls; });
    EXPECT_EQ(calls, 0);
    // The band count comes from the header, so it is set even though the arrays stay empty.
    EXPECT_EQ(asset.SHBands, 3);
    EXPECT_EQ(asset.Bounds, Engine::Bounds());
    EXPECT_TRUE(asset.PackedSplats.empty() && asset.PackedSH1.empty() && asset.PackedSH3.empty());
}

TEST(OrvexAssetSparkRealData, PacksTrain1000LikeTheUncompressedLayoutHoldsIt) {
    const std::string path = std::string(ORVEX_TEST_DATA_DIR) + "/train-1000.ply";
    OrvexAssetSpark packed;
    packed.LoadFromPly(path);
    Orvex::OrvexAssetUncompressed plain;
    plain.LoadFromPly(path);
    ASSERT_EQ(packed.SplatCount, 1000u);
    EXPECT_EQ(packed.SHBands, 3);
    EXPECT_EQ(packed.PackedSH1.size(), 2000u);
    EXPECT_EQ(packed.PackedSH2.size(), 4000u);
    EXPECT_EQ(packed.PackedSH3.size(), 4000u);
    EXPECT_EQ(packed.Bounds, plain.Bounds);
    for (uint32_t i = 0; i < packed.SplatCount; ++i) {
        // Positions as 16-bit floats, within half an ulp of a half.
        const uint32_t y = packed.PackedSplats[i].y, z = packed.PackedSplats[i].z;
        // The y word holds the x position in its low half and y in its high half. The z position
        // is the low half of the z word, and the cast drops the rotation codes above it.
        const float p[3] = {Orvex::HalfFloat::ToFloat(uint16_t(y)), Orvex::HalfFloat::ToFloat(uint16_t(y >> 16)),
                            Orvex::HalfFloat::ToFloat(uint16_t(z))};
        const Vector3 q = plain.Positions[i];
        const float expected[3] = {q.x, q.y, q.z};
        // For a normal half the rounding error is at most the value times 2^-11: between 2 and 4
        // halves are 2^-9 apart, so the error is at most 2^-10, the bound at 2. Near zero the
        // spacing stays at 2^-24, which makes 2^-25 the floor of the tolerance.
        for (int k = 0; k < 3; ++k)
            ASSERT_LE(std::abs(p[k] - expected[k]), std::max(std::abs(expected[k]) * 0x1p-11f, 0x1p-25f)) << i;
        // The opacity byte is the byte of the stored opacity.
        ASSERT_EQ(packed.PackedSplats[i].x >> 24, Orvex::OrvexUtils::FloatToByte(plain.Colors[i].w)) << i;
    }
}

namespace {

// The Width-bit field of v x factor by the plain formula: clamped in single precision, NaN
// to 0, rounded half to even in double.
uint32_t ReferenceField(float v, float factor, uint32_t width) {
    float t = v * factor;
    // A NaN fails both comparisons and passes through unchanged; the next line, where it is
    // unequal to itself, turns it into 0. Both must come before the cast to an integer.
    t = t < -factor ? -factor : (t > factor ? factor : t);
    t = t == t ? t : 0.0f;
    const auto q = static_cast<int32_t>(Orvex::OrvexUtils::RoundHalfToEven(static_cast<double>(t)));
    // The mask keeps the two's complement bits of the field. For -0.5 with factor 63, -31.5 rounds
    // to -32, and in 7 bits that is 0x60.
    return static_cast<uint32_t>(q) & ((1u << width) - 1u);
}

// Lays the fields end to end from bit 0 and cuts the result into 32-bit words, lowest first. The
// fields together must not exceed 128 bits; bits above the last field stay 0.
Words ReferenceFields(const std::vector<float>& values, float factor, uint32_t width, size_t words) {
    unsigned __int128 stream = 0;
    for (size_t n = 0; n < values.size(); ++n)
        stream |= static_cast<unsigned __int128>(ReferenceField(values[n], factor, width)) << (n * width);
    Words out;
    for (size_t k = 0; k < words; ++k)
        out.push_back(static_cast<uint32_t>(stream >> (32 * k)));
    return out;
}

} // namespace

TEST(OrvexAssetSparkRealData, EveryWordOfTrain1000IsItsFormulaOfTheRecord) {
    // The loader's vector paths against the scalar quantisers, word for word.
    const std::string path = std::string(ORVEX_TEST_DATA_DIR) + "/train-1000.ply";
    OrvexAssetSpark asset;
    asset.LoadFromPly(path);
    Orvex::PlyVertexReader reader(path);
    const Orvex::PlyHeaderInfo& h = reader.Header();
    const int32_t c = h.SHPropertyCount / 3;
    // The band offsets 9 and 24 used below hold only for 15 coefficients per channel.
    ASSERT_EQ(c, 15);
    for (uint32_t i = 0; i < asset.SplatCount; ++i) {
        const Orvex::PlyRecord f = reader.ReadRecord(i);
        const float* p = f.Group(h.PositionOffset, 3);
        const float* d = f.Group(h.ColorOffset, 3);
        const float* s = f.Group(h.ScaleOffset, 3);
        const float* r = f.Group(h.RotationOffset, 4);
        const float* sh = f.Group(h.SHOffset, 3 * c);
        const OrvexAssetSpark::PackedSplat expected =
            OrvexAssetSpark::PackSplat(Vector4(d[0], d[1], d[2], f.At(h.OpacityOffset)), Vector3(p[0], p[1], p[2]),
                                       Vector3(s[0], s[1], s[2]), Quaternion(r[0], r[1], r[2], r[3]));
        ASSERT_EQ(Record(asset.PackedSplats[i]), Record(expected)) << i;
        // Coefficient by coefficient, red, green, blue.
        std::vector<float> rgb;
        // Turns the channel-major order of the file into red, green, blue per coefficient. For j =
        // 3 it takes sh[3], sh[18] and sh[33] and puts them at rgb[9] to rgb[11], the start of
        // band 2.
        for (int32_t j = 0; j < c; ++j)
            rgb.insert(rgb.end(), {sh[j], sh[c + j], sh[2 * c + j]});
        const std::vector<float> band1(rgb.begin(), rgb.begin() + 9), band3(rgb.begin() + 24, rgb.end());
        ASSERT_EQ(Words(&asset.PackedSH1[2 * i], &asset.PackedSH1[2 * i] + 2), ReferenceFields(band1, 63.0f, 7, 2)) << i;
        ASSERT_EQ(Words(&asset.PackedSH3[4 * i], &asset.PackedSH3[4 * i] + 4), ReferenceFields(band3, 31.0f, 6, 4)) << i;
        // Band 2 has 15 values at rgb[9] to rgb[23]. They fill four words but for the last byte,
        // which is packed as 0.
        const float* b2 = rgb.data() + 9;
        const Words sh2 = {Access::PackSint8Bytes(b2[0], b2[1], b2[2], b2[3]), Access::PackSint8Bytes(b2[4], b2[5], b2[6], b2[7]),
                           Access::PackSint8Bytes(b2[8], b2[9], b2[10], b2[11]), Access::PackSint8Bytes(b2[12], b2[13], b2[14], 0.0f)};
        ASSERT_EQ(Words(&asset.PackedSH2[4 * i], &asset.PackedSH2[4 * i] + 4), sh2) << i;
    }
}

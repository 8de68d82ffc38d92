// The packed layout on the device: its buffers and uploads, the shared decoder against the
// uncompressed values of the same file, and its depth keys and surviving order against those
// of the uncompressed layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <set>

#include "Engine/Gpu/ComputeProgram.h"
#include "Engine/Gpu/Graphics.h"
#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Rendering/MaterialPropertyBlock.h"
#include "Engine/Scene/SceneObject.h"
#include "RenderingFixture.h"
#include "Runtime/Assets/OrvexAssetSpark.h"
#include "Runtime/Core/OrvexUtils.h"
#include "Runtime/Resources/OrvexResourceManager.h"
#include "Runtime/Resources/OrvexResourceSpark.h"
#include "Runtime/Resources/OrvexResourceUncompressed.h"
#include "Runtime/Sorting/OrvexSorter.h"
#include "Support/TestFolder.h"
#include "tests/Runtime/Rendering/PackedSplatDecodeProgram.h"

using namespace Engine;
using namespace Orvex;

namespace {

// Floats per decoded splat: colour at 0 to 2, opacity at 3, position at 4 to 6, scale at 7 to 9,
// rotation at 10 to 13 and 15 SH coefficients of three channels from 14, so 14 + 45 = 59. Splat i
// starts at float 59 * i.
constexpr int k_DecodedFloats = 59;

class PackedLayoutTest : public OrvexTest::RenderingFixture {
protected:
    // A file of n splats with 45 SH properties: random values over and beyond every code's
    // range, every fourth position on whole numbers (exact as 16-bit floats), and first a
    // few rotations and scales at the edges of their encodings.
    std::string WriteScene(uint32_t n) {
        // The file name is fixed, so a second call within one test overwrites the first scene.
        const std::filesystem::path path = m_folder / "scene.ply";
        std::ofstream out(path, std::ios::binary);
        out << "ply\nformat binary_little_endian 1.0\nelement vertex " << n << "\n";
        // The binary body carries no names, so the order of these declarations has to match the
        // order of the pushes below: 3 + 3 + 3 + 45 + 8 = 62 floats per splat.
        for (const char* p : {"x", "y", "z", "nx", "ny", "nz", "f_dc_0", "f_dc_1", "f_dc_2"})
            out << "property float " << p << "\n";
        for (int k = 0; k < 45; ++k)
            out << "property float f_rest_" << k << "\n";
        for (const char* p : {"opacity", "scale_0", "scale_1", "scale_2", "rot_0", "rot_1", "rot_2", "rot_3"})
            out << "property float " << p << "\n";
        out << "end_header\n";

        // Given in the order rot_0 to rot_3. Some entries are the same rotation with opposite
        // signs, and the last is not of unit length (its squares add up to 0.95), so the loaders
        // have to normalise.
        const float edgeRotations[][4] = {{0, 0, 0, 1}, {0, 0, 0, -1}, {0, 0, 1, 0}, {0, 0, -1, 0}, {1, 0, 0, 0},
                                          {0, 1, 0, 0}, {0.5f, -0.5f, -0.5f, 0.5f}, {-0.1f, 0.2f, -0.9f, -0.3f}};
        // Natural logarithms, as splat files store scales; each entry is used for all three axes
        // of one splat.
        const float edgeScales[] = {-31, -14, -12, 9, 10, 0};
        // The fixed seed gives the same scene on every run, so a failing splat index can be looked
        // up again.
        std::mt19937 random(11);
        auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
        std::vector<float> r;
        for (uint32_t i = 0; i < n; ++i) {
            // Magnitudes cycle with i % 3 and rounding with i % 4, so the two combine freely:
            // splat 4 is rounded within 300, splat 8 is rounded within 30000, splat 5 keeps its
            // fraction. All stay below 65504, the largest 16-bit float.
            const float range = i % 3 == 0 ? 3.0f : i % 3 == 1 ? 300.0f : 30000.0f;
            for (int k = 0; k < 3; ++k)
                r.push_back(i % 4 == 0 ? std::round(u(-range, range)) : u(-range, range));
            r.insert(r.end(), {0, 0, 0});
            for (int k = 0; k < 3; ++k)
                r.push_back(u(-3, 3));
            // Goes past -1 and 1 on purpose, so that the clamping of the SH codes is exercised
            // too.
            for (int k = 0; k < 45; ++k)
                r.push_back(u(-1.3f, 1.3f));
            r.push_back(u(-8, 8));
            for (int k = 0; k < 3; ++k)
                r.push_back(i < std::size(edgeScales) ? edgeScales[i] : u(-14, 10));
            for (int k = 0; k < 4; ++k)
                r.push_back(i < std::size(edgeRotations) ? edgeRotations[i][k] : u(-1, 1));
        }
        // Writes the floats as they lie in memory, which fits the header's binary_little_endian
        // only on a little-endian host.
        out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size() * sizeof(float)));
        // An ASSERT would not compile here, since it returns void from the function. The stream
        // closes on return, so the file is complete before a caller loads it.
        EXPECT_TRUE(out.good());
        return path.string();
    }

    // Called with both asset types on one path to get the same scene in two layouts. The
    // comparisons go index by index, so both loaders must keep the splats in the same order.
    template <typename Asset>
    static Ref<Asset> Load(const std::string& path) {
        Ref<Asset> asset = Object::Create<Asset>();
        asset->LoadFromPly(path);
        return asset;
    }

    // Decodes every splat of an uploaded packed asset with three SH bands on the device.
    static std::vector<float> Decode(OrvexAssetSpark& asset) {
        // Get is paired with the Release below, which comes only after the decoded values have
        // been read back.
        std::shared_ptr<OrvexResource> resource = OrvexResourceManager::Get(asset);
        asset.UploadData(*resource);
        // A reference cast throws std::bad_cast if the manager hands out a resource of another
        // layout, which ends the test with a clear error instead of a null pointer.
        auto& r = dynamic_cast<OrvexResourceSpark&>(*resource);
        ComputeProgram program(OrvexTest::Shaders::PackedSplatDecode());
        GraphicsBuffer decoded(GraphicsBuffer::Target::Structured, asset.SplatCount * k_DecodedFloats, 4, "decoded");
        program.SetInt(ShaderParams::PropertyToID("_SplatCount"), static_cast<int32_t>(asset.SplatCount));
        program.SetBuffer(0, OrvexAssetSpark::k_packedSplatsBuffer, r.PackedSplatsBuffer());
        // All three SH buffers are bound without a check. An asset with fewer bands lacks some of
        // them, so callers make sure of three bands first.
        program.SetBuffer(0, OrvexAssetSpark::k_packedSH1Buffer, r.PackedSH1Buffer());
        program.SetBuffer(0, OrvexAssetSpark::k_packedSH2Buffer, r.PackedSH2Buffer());
        program.SetBuffer(0, OrvexAssetSpark::k_packedSH3Buffer, r.PackedSH3Buffer());
        program.SetBuffer(0, ShaderParams::PropertyToID("_Decoded"), decoded);
        // One group per 64 splats, rounded up: 3000 splats give 47 groups, which span 3008
        // indices.
        program.Dispatch(0, OrvexUtils::DivRoundUp(asset.SplatCount, 64));
        std::vector<float> values = decoded.GetData<float>();
        decoded.Dispose();
        OrvexResourceManager::Release(asset);
        return values;
    }

    // A packed asset of n splats whose words are arbitrary, for the upload paths.
    static Ref<OrvexAssetSpark> RandomWords(uint32_t n, uint8_t bands) {
        Ref<OrvexAssetSpark> asset = Object::Create<OrvexAssetSpark>();
        // Count and bands are set before Allocate, which sizes the arrays from them.
        asset->SplatCount = n;
        asset->SHBands = bands;
        asset->Allocate();
        std::mt19937 random(n);
        // Braces evaluate their elements left to right, so the four draws land in fixed words and
        // the content depends on n and the bands alone.
        for (auto& s : asset->PackedSplats)
            s = {uint32_t(random()), uint32_t(random()), uint32_t(random()), uint32_t(random())};
        for (SplatArray<uint32_t>* words : {&asset->PackedSH1, &asset->PackedSH2, &asset->PackedSH3})
            for (uint32_t& w : *words)
                w = uint32_t(random());
        return asset;
    }

    // Compares only the first count splats with the asset's arrays, so it can be called in the
    // middle of a batched upload; what lies beyond them in the buffers is not looked at.
    static void ExpectBuffersHold(OrvexAssetSpark& asset, OrvexResourceSpark& r, uint32_t count) {
        const auto splats = r.PackedSplatsBuffer().GetData<uint32_t>();
        // Reads the array of four-word splats as one flat run of words, which needs x to be the
        // first member and no padding between splats: 7 splats are 28 words.
        const uint32_t* source = &asset.PackedSplats[0].x;
        EXPECT_TRUE(std::equal(source, source + 4 * count, splats.begin())) << "splats, " << count;
        const std::pair<const GraphicsBuffer*, const SplatArray<uint32_t>*> sh[] = {
            {&r.PackedSH1Buffer(), &asset.PackedSH1}, {&r.PackedSH2Buffer(), &asset.PackedSH2}, {&r.PackedSH3Buffer(), &asset.PackedSH3}};
        for (const auto& [buffer, words] : sh) {
            // Has to come before the buffer is read, because a band the asset lacks has no buffer.
            if (words->empty())
                continue;
            const auto got = buffer->GetData<uint32_t>();
            // Derives the words per splat from the array instead of repeating the format here: 50
            // words for 25 splats would be 2 each, so 7 splats would cover 14 words.
            const size_t perSplat = words->size() / asset.SplatCount;
            EXPECT_TRUE(std::equal(words->begin(), words->begin() + perSplat * count, got.begin()))
                << perSplat << " words per splat, " << count;
        }
    }

    TestFolder m_folder;
};

// The order buffer of a sort with a shuffled payload, and the sorter resource around it.
struct SortBuffers {
    // Members are initialised in declaration order, so the buffer exists before the sorter
    // resource is built around it. The shuffle makes slot and splat index differ, which exposes a
    // key computed from the slot number; its fixed seed gives two instances of equal size the same
    // order.
    explicit SortBuffers(uint32_t n) : order(n), orderBuffer(GraphicsBuffer::Target::Append, n, 4, "order") {
        std::iota(order.begin(), order.end(), 0u);
        std::shuffle(order.begin(), order.end(), std::mt19937(5));
        orderBuffer.SetData(order);
        sorter = OrvexSorter::Instance().CreateSorterResource(n, orderBuffer);
    }
    // The sorter resource goes first because it was created on top of the order buffer.
    ~SortBuffers() {
        sorter->Dispose();
        orderBuffer.Dispose();
    }
    // Copy of the payload on the CPU: order[slot] is the splat whose key stands in that slot.
    std::vector<uint32_t> order;
    GraphicsBuffer orderBuffer;
    std::unique_ptr<ISorterResource> sorter;
};

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

} // namespace

// Encoding rounds to the nearest code, so each decoded value may be off by half a quantisation
// step, plus a small allowance for float arithmetic. Values outside a code's range are clamped
// before they are compared.
TEST_F(PackedLayoutTest, DecodedSplatsMatchTheUncompressedValuesWithinTheQuantisationSteps) {
    const std::string files[] = {WriteScene(3000), std::string(ORVEX_TEST_DATA_DIR) + "/train-1000.ply"};
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        Ref<OrvexAssetUncompressed> plain = Load<OrvexAssetUncompressed>(path);
        Ref<OrvexAssetSpark> packed = Load<OrvexAssetSpark>(path);
        // Stops here on fewer bands, since Decode needs the buffers of all three.
        ASSERT_EQ(packed->SHBands, 3);
        const std::vector<float> d = Decode(*packed);
        // Half a step despite the name: LN_SCALE_SCALE is the number of codes per unit of the
        // logarithm, so rounding moves a value by at most 0.5 / LN_SCALE_SCALE.
        const float lnScaleStep = 0.5f / OrvexAssetSpark::LN_SCALE_SCALE;
        // Axis: half a step of 2/255 in each octahedral coordinate, at most sqrt(3) times
        // that after normalising; angle: half a step of pi/255, halved in the quaternion.
        const float rotationTolerance = std::cos(0.02f);
        for (uint32_t i = 0; i < plain->SplatCount; ++i) {
            const float* v = &d[size_t(i) * k_DecodedFloats];
            const Vector4 c = plain->Colors[i];
            // The uncompressed layout holds the raw f_dc coefficients while the decoder returns a
            // finished colour, so the conversion is repeated here. Opacity needs none and is
            // compared directly.
            const float dc[3] = {c.x, c.y, c.z};
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(v[k], Clamp(dc[k] * OrvexAssetSpark::shC0 + 0.5f, 0, 1), 0.5f / 255 + 1e-6f) << i;
            ASSERT_NEAR(v[3], c.w, 0.5f / 255 + 1e-6f) << i;

            const Vector3 p = plain->Positions[i];
            const float position[3] = {p.x, p.y, p.z};
            // A 16-bit float has 11 significant bits, so rounding costs at most 2^-11 of the
            // value; close to zero the spacing stays at 2^-24, hence the floor of 2^-25. At 300
            // the spacing is 0.25, so the error of up to 0.125 is within the allowed 0.146.
            for (int k = 0; k < 3; ++k)
                ASSERT_LE(std::abs(v[4 + k] - position[k]), std::max(std::abs(position[k]) * 0x1p-11f, 0x1p-25f)) << i;

            const Vector3 s = plain->Scales[i];
            const float scale[3] = {s.x, s.y, s.z};
            for (int k = 0; k < 3; ++k) {
                // Tiny scales have a code of their own that decodes to exactly 0. They are handled
                // first because the logarithm of 0 below would be minus infinity.
                if (scale[k] < OrvexAssetSpark::SCALE_ZERO) {
                    ASSERT_EQ(v[7 + k], 0.0f) << i;
                    continue;
                }
                const float expected = Clamp(std::log(scale[k]), OrvexAssetSpark::LN_SCALE_MIN, OrvexAssetSpark::LN_SCALE_MAX);
                ASSERT_NEAR(std::log(v[7 + k]), expected, lnScaleStep + 1e-4f) << i;
            }

            const Vector4 q = plain->Rotations[i];
            // Unit length is checked first, because the dot product below is a cosine only between
            // unit quaternions.
            const float length = std::sqrt(v[10] * v[10] + v[11] * v[11] + v[12] * v[12] + v[13] * v[13]);
            ASSERT_NEAR(length, 1.0f, 1e-5f) << i;
            if (q != Vector4(0, 0, 0, 0)) {
                // The dot product is the cosine of the angle between the two quaternions. The axis
                // adds at most sqrt(2) * sqrt(3) / 255, about 0.0096, and the angle pi / 1020,
                // about 0.0031; together 0.013, which is below the 0.02 of the tolerance.
                const float dot = v[10] * q.x + v[11] * q.y + v[12] * q.z + v[13] * q.w;
                ASSERT_GE(std::abs(dot), rotationTolerance) << i; // q and -q are one rotation
            } else {
                ASSERT_NEAR(v[13], 1.0f, 1e-6f) << "a zero rotation is the identity, " << i;
            }

            for (int l = 0; l < 15; ++l) {
                const Vector3 sh = plain->SHs[size_t(i) * 15 + l];
                const float expected[3] = {sh.x, sh.y, sh.z};
                // Coefficients 0 to 2 are band one, 3 to 7 band two and 8 to 14 band three, each
                // with its own precision. Over -1 to 1 the steps make 127, 255 and 63 values, thus
                // 7, 8 and 6 bits.
                const float step = l < 3 ? 1.0f / 63 : l < 8 ? 1.0f / 127 : 1.0f / 31;
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_NEAR(v[14 + 3 * l + ch], Clamp(expected[ch], -1, 1), step / 2 + 1e-6f)
                        << "splat " << i << " coefficient " << l << " channel " << ch;
            }
        }
        Object::DestroyImmediate(plain.Get());
        Object::DestroyImmediate(packed.Get());
    }
}

// Both layouts compute keys for the same splats with the same matrix and the same shuffled
// payload, so the keys can be compared slot by slot.
TEST_F(PackedLayoutTest, DepthKeysAgreeWithTheUncompressedLayoutsWithinHalfPrecision) {
    // Loads the settings, which hand the sorter its program, before SortBuffers asks the sorter
    // for a resource.
    Settings();
    // 3000 splats: three thread groups, the last one partial.
    const std::string path = WriteScene(3000);
    Ref<OrvexAssetUncompressed> plain = Load<OrvexAssetUncompressed>(path);
    Ref<OrvexAssetSpark> packed = Load<OrvexAssetSpark>(path);
    const Matrix4x4 mv = Matrix4x4::TRS({1, -2, 40}, Quaternion::Euler(30, 70, 10), {1, 1, 1});

    // The keys live in the sorter's resource, not in the asset's, so they can still be read after
    // the asset's resource is released. The command buffer has to be executed before that.
    auto keys = [&](OrvexAsset& asset, SortBuffers& buffers) {
        std::shared_ptr<OrvexResource> resource = OrvexResourceManager::Get(asset);
        asset.UploadData(*resource);
        CommandBuffer cmd("depth");
        asset.ComputeDepth(cmd, mv, *buffers.sorter, *resource);
        Graphics::ExecuteCommandBuffer(cmd);
        OrvexResourceManager::Release(asset);
        return buffers.sorter->InputKeys().GetData<uint32_t>();
    };
    SortBuffers plainBuffers(3000), packedBuffers(3000);
    const std::vector<uint32_t> plainKeys = keys(*plain, plainBuffers);
    const std::vector<uint32_t> packedKeys = keys(*packed, packedBuffers);

    int exact = 0;
    for (uint32_t slot = 0; slot < 3000; ++slot) {
        const uint32_t i = plainBuffers.order[slot];
        const Vector3 p = plain->Positions[i];
        const float position[3] = {p.x, p.y, p.z};
        // View depth is the third matrix row times the position, so each coordinate's rounding
        // error counts with the size of its matrix entry. The 1e-5 terms cover float arithmetic;
        // the translation of 40 alone gives 4e-4.
        float tolerance = 1e-5f * std::abs(mv(2, 3));
        bool halfExact = true;
        for (int k = 0; k < 3; ++k) {
            const float step = std::max(std::abs(position[k]) * 0x1p-11f, 0x1p-25f);
            tolerance += std::abs(mv(2, k)) * (step + 1e-5f * std::abs(position[k]));
            // Whole numbers are sure to fit 11 significant bits only up to 2048; 4097, possible in
            // the 30000 range, would be rounded. All three coordinates must qualify.
            halfExact = halfExact && position[k] == std::round(position[k]) && std::abs(position[k]) <= 2048;
        }
        const float zPlain = OrvexUtils::SortableUintToFloat(plainKeys[slot]);
        const float zPacked = OrvexUtils::SortableUintToFloat(packedKeys[slot]);
        ASSERT_NEAR(zPacked, zPlain, tolerance) << "slot " << slot << ", splat " << i;
        // Equal inputs must give equal bits, so the raw keys are compared here without a
        // tolerance.
        if (halfExact) {
            ASSERT_EQ(packedKeys[slot], plainKeys[slot]) << "positions that 16 bits hold give the same key, splat " << i;
            ++exact;
        }
    }
    // Keeps the exact comparison from being skipped unnoticed. Of the 750 rounded splats, the 500
    // with ranges 3 and 300 always qualify, so 100 leaves ample room.
    EXPECT_GT(exact, 100) << "the scene has whole-number positions";
    Object::DestroyImmediate(plain.Get());
    Object::DestroyImmediate(packed.Get());
}

TEST_F(PackedLayoutTest, SurvivingOrderAndBoundsAgreeWithTheUncompressedLayouts) {
    // A 9 x 9 x 9 grid at whole positions -4..4, exact in both layouts.
    Ref<OrvexAssetUncompressed> plain = MakeAsset(729);
    Ref<OrvexAssetSpark> packed = Object::Create<OrvexAssetSpark>();
    packed->SplatCount = 729;
    packed->Allocate();
    for (uint32_t i = 0; i < 729; ++i) {
        // Splat 400 is 4 * 81 + 8 * 9 + 4, which puts it at (0, 4, 0). The cast to int comes
        // before the subtraction, as unsigned 0 - 4 would wrap to a huge number.
        plain->Positions[i] = {float(int(i % 9) - 4), float(int(i / 9 % 9) - 4), float(int(i / 81) - 4)};
        packed->PackedSplats[i] = OrvexAssetSpark::PackSplat({0, 0, 0, 0}, plain->Positions[i], {0, 0, 0}, {0, 0, 0, 1});
    }

    Ref<SceneObject> box = SceneObject::Create("box");
    box->GetTransform().SetPosition({1, 0, -1});
    box->GetTransform().SetLocalScale({3, 2, 3});
    box->AddComponent<OrvexCutout>()->m_Type = OrvexCutout::Type::Box;
    Ref<SceneObject> hole = SceneObject::Create("hole");
    hole->GetTransform().SetLocalScale({2, 2, 2});
    OrvexCutout& sphere = *hole->AddComponent<OrvexCutout>();
    sphere.m_Type = OrvexCutout::Type::Ellipsoid;
    sphere.m_Invert = true;
    const std::vector<OrvexCutout::ShaderData> records = {box->GetComponent<OrvexCutout>()->GetShaderData(Matrix4x4::Identity()),
                                                          sphere.GetShaderData(Matrix4x4::Identity())};

    // The survivors are a set because the order in which threads append is not fixed. The bounds
    // are kept as raw words, so their comparison is bit for bit.
    struct Result {
        std::set<uint32_t> survivors;
        std::vector<uint32_t> bounds;
    };
    auto run = [&](OrvexAsset& asset, uint32_t uploaded) {
        std::shared_ptr<OrvexResource> resource = OrvexResourceManager::Get(asset);
        asset.UploadData(*resource);
        // Overrides the count that UploadData has just set, imitating an upload that is still
        // under way; it must therefore follow the upload.
        resource->UploadedCount = uploaded;
        MaterialPropertyBlock block;
        asset.SetupMaterialPropertyBlock(block, *resource);
        SortBuffers buffers(729);
        GraphicsBuffer bounds(GraphicsBuffer::Target::Structured, 6, 4, "bounds");
        // The cutout and bounds buffers are set up before InitOrder and stay alive until its
        // results have been read back.
        GraphicsBuffer cutouts = asset.UpdateCutoutsBuffer({}, records);
        asset.UpdateBoundsBuffer(bounds);
        asset.InitOrder(*buffers.sorter, *resource, true);
        // The counter tells how many indices were appended. Slots after it do not belong to the
        // result, so only the first count entries are taken.
        const uint32_t count = buffers.orderBuffer.GetCounterValue();
        const std::vector<uint32_t> order = buffers.orderBuffer.GetData<uint32_t>();
        Result result{{order.begin(), order.begin() + count}, bounds.GetData<uint32_t>()};
        // A set drops duplicates, so its size equals the counter only if no index was appended
        // twice.
        EXPECT_EQ(result.survivors.size(), count) << "each survivor appended once";
        cutouts.Dispose();
        bounds.Dispose();
        OrvexResourceManager::Release(asset);
        return result;
    };
    for (uint32_t uploaded : {729u, 500u}) {
        const Result expected = run(*plain, uploaded);
        const Result got = run(*packed, uploaded);
        EXPECT_EQ(got.survivors, expected.survivors) << uploaded;
        EXPECT_EQ(got.bounds, expected.bounds) << uploaded;
        EXPECT_GT(expected.survivors.size(), 20u) << "the cutouts keep a fair share";
        EXPECT_LT(expected.survivors.size(), uploaded / 2) << "and drop a fair share";
        // The last element of the set is the largest index: no splat outside the uploaded part may
        // survive. The equality above carries this over to the packed layout.
        EXPECT_LT(*expected.survivors.rbegin(), uploaded);
    }
}

TEST_F(PackedLayoutTest, UploadsAtOnceAndInBatchesCopyTheWordsOfEachSplat) {
    Ref<OrvexAssetSpark> asset = RandomWords(25, 3);
    std::shared_ptr<OrvexResource> resource = OrvexResourceManager::Get(*asset);
    auto& r = dynamic_cast<OrvexResourceSpark&>(*resource);
    // With 25 splats and batches of 7 the count goes 7, 14, 21, 25; the last batch holds only 4,
    // which tests the upload of a remainder.
    Settings().UploadBatchSize = 7;
    asset->UploadDataAsync(resource);
    EXPECT_EQ(resource->UploadedCount, 7u) << "the first batch goes inside the call";
    ExpectBuffersHold(*asset, r, 7);
    for (uint32_t expected : {14u, 21u, 25u}) {
        world.Step(0.016);
        EXPECT_EQ(resource->UploadedCount, expected);
    }
    // One more step gives the upload task room to end after its last batch.
    world.Step(0.016);
    EXPECT_EQ(world.Tasks().RunningCount(), 0u);
    ExpectBuffersHold(*asset, r, 25);
    OrvexResourceManager::Release(*asset);

    Ref<OrvexAssetSpark> twoBands = RandomWords(9, 2);
    std::shared_ptr<OrvexResource> atOnce = OrvexResourceManager::Get(*twoBands);
    auto& r2 = dynamic_cast<OrvexResourceSpark&>(*atOnce);
    EXPECT_FALSE(r2.PackedSH3Buffer()) << "no third band, no buffer for it";
    twoBands->UploadData(*atOnce);
    EXPECT_EQ(atOnce->UploadedCount, 9u);
    ExpectBuffersHold(*twoBands, r2, 9);
    OrvexResourceManager::Release(*twoBands);
}

TEST_F(PackedLayoutTest, BindsTheBuffersOfItsBandsAndRefusesTheOtherLayoutsResource) {
    const int names[] = {OrvexAssetSpark::k_packedSplatsBuffer, OrvexAssetSpark::k_packedSH1Buffer,
                         OrvexAssetSpark::k_packedSH2Buffer, OrvexAssetSpark::k_packedSH3Buffer};
    for (uint8_t bands = 0; bands <= 3; ++bands) {
        Ref<OrvexAssetSpark> asset = RandomWords(4, bands);
        std::shared_ptr<OrvexResource> resource = OrvexResourceManager::Get(*asset);
        auto& r = dynamic_cast<OrvexResourceSpark&>(*resource);
        const GraphicsBuffer* buffers[] = {&r.PackedSplatsBuffer(), &r.PackedSH1Buffer(), &r.PackedSH2Buffer(), &r.PackedSH3Buffer()};
        MaterialPropertyBlock block;
        asset->SetupMaterialPropertyBlock(block, *resource);
        for (int k = 0; k < 4; ++k) {
            // Index k is also the band number, with 0 for the splats themselves: an asset of one
            // band binds buffers 0 and 1 and leaves 2 and 3 unset. The block is new in each round,
            // so no earlier binding can show through.
            if (k <= bands)
                EXPECT_EQ(block.GetBuffer(names[k]), *buffers[k]) << int(bands) << " bands, buffer " << k;
            else
                EXPECT_FALSE(block.GetBuffer(names[k]).has_value()) << int(bands) << " bands, buffer " << k;
        }
        OrvexResourceManager::Release(*asset);
    }

    Ref<OrvexAssetSpark> asset = RandomWords(4, 0);
    // Same splat count and bands as the asset, so the layout is the only reason left to refuse it.
    // After the refusals, the block, the upload flag and the command buffer must be untouched: the
    // check comes before any effect.
    OrvexResourceUncompressed other(4, 0);
    MaterialPropertyBlock block;
    EXPECT_THROW(asset->SetupMaterialPropertyBlock(block, other), std::invalid_argument);
    EXPECT_FALSE(block.GetBuffer(OrvexAssetSpark::k_packedSplatsBuffer).has_value());
    EXPECT_THROW(asset->UploadData(other), std::invalid_argument);
    EXPECT_FALSE(other.Uploaded);
    CommandBuffer cmd;
    SortBuffers buffers(4);
    EXPECT_THROW(asset->ComputeDepth(cmd, Matrix4x4::Identity(), *buffers.sorter, other), std::invalid_argument);
    EXPECT_TRUE(cmd.Empty());
    EXPECT_THROW(asset->InitOrder(*buffers.sorter, other, false), std::invalid_argument);
}

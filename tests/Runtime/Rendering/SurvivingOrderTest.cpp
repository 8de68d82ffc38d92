/*
 * Checks which splats survive a set of cutouts by running the surviving-order pass and comparing
 * its result with a rule worked out on the CPU. The fixture builds an asset and a fake renderer;
 * Run turns shapes into cutout records, uploads them, runs the pass and reads back the append
 * count, the indices and, on request, the bounds. Expected applies a predicate to the same
 * positions, so both sides are sets of splat indices and append order does not matter. The GPU
 * buffers are fixture members, so several runs in one test share them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Engine/Rendering/MaterialPropertyBlock.h"
#include "FakeRenderer.h"
#include "RenderingFixture.h"
#include "Runtime/Core/OrvexUtils.h"

using namespace Engine;
using namespace Orvex;
using OrvexTest::FakeRenderer;

namespace {
// A 9 x 9 x 9 grid of splats at integer positions -4..4, run through the surviving-order
// program with the given cutouts; the expectation comes from the cutout rules on the CPU.
class SurvivingOrderTest : public OrvexTest::RenderingFixture {
protected:
    SurvivingOrderTest() {
        asset = MakeAsset(729);
        // x runs fastest, then y, then z: index 100 gives 100 % 9 - 4 = -3, 11 % 9 - 4 = -2 and 1
        // - 4 = -3. The cast to int comes before the subtraction because 0u - 4 would wrap to a
        // huge unsigned value.
        for (uint32_t i = 0; i < 729; ++i)
            asset->Positions[i] = {float(int(i % 9) - 4), float(int(i / 9 % 9) - 4), float(int(i / 81) - 4)};
        rendererObject = SceneObject::Create("renderer");
        renderer = std::make_unique<FakeRenderer>(asset, *rendererObject);
        MaterialPropertyBlock block;
        asset->SetupMaterialPropertyBlock(block, renderer->Resource());
    }

    struct Shape { OrvexCutout::Type type; bool invert; Vector3 position; Vector3 scale; };

    // Runs the pass; returns the surviving indices and the bounds read back.
    std::set<uint32_t> Run(const std::vector<Shape>& shapes, Bounds* bounds = nullptr) {
        std::vector<OrvexCutout::ShaderData> records;
        for (const Shape& s : shapes) {
            Ref<SceneObject> object = SceneObject::Create("cutout");
            object->GetTransform().SetPosition(s.position);
            object->GetTransform().SetLocalScale(s.scale);
            OrvexCutout& cutout = *object->AddComponent<OrvexCutout>();
            cutout.m_Type = s.type;
            cutout.m_Invert = s.invert;
            // The record is made relative to the renderer's transform. That object is never moved,
            // and the CPU rules compare raw splat positions with cutout positions, so both must
            // lie in one space.
            records.push_back(cutout.GetShaderData(rendererObject->GetTransform().LocalToWorldMatrix()));
        }
        cutouts = asset->UpdateCutoutsBuffer(cutouts, records);
        if (bounds)
            asset->UpdateBoundsBuffer(boundsBuffer);
        // Cutouts and bounds words have to be in place before the pass runs; the last argument
        // asks it to update the bounds too.
        asset->InitOrder(*renderer->SorterResource(), renderer->Resource(), bounds != nullptr);
        GraphicsBuffer::CopyCount(renderer->SorterResource()->OrderBuffer(), size, 0);
        const uint32_t count = size.GetData<uint32_t>()[0];
        const std::vector<uint32_t> order = renderer->Order();
        // Only the first count entries are this run's result, so the rest of the order buffer is
        // left out.
        std::set<uint32_t> survivors(order.begin(), order.begin() + count);
        // The set drops duplicates, so a splat appended twice would make it smaller than count.
        EXPECT_EQ(survivors.size(), count) << "each survivor appended once";
        if (bounds) {
            // Words 0 to 2 are the minimum and 3 to 5 the maximum, stored as sortable integers. A
            // minimum of (1, -2, -2) and a maximum of (3, 0, 2) become centre (2, -1, 0) and half
            // size (1, 1, 2).
            const auto w = boundsBuffer.GetData<uint32_t>();
            const Vector3 lo(OrvexUtils::SortableUintToFloat(w[0]), OrvexUtils::SortableUintToFloat(w[1]), OrvexUtils::SortableUintToFloat(w[2]));
            const Vector3 hi(OrvexUtils::SortableUintToFloat(w[3]), OrvexUtils::SortableUintToFloat(w[4]), OrvexUtils::SortableUintToFloat(w[5]));
            *bounds = Bounds((lo + hi) * 0.5f, (hi - lo) * 0.5f);
        }
        return survivors;
    }

    std::set<uint32_t> Expected(const std::function<bool(Vector3)>& keep) const {
        std::set<uint32_t> result;
        for (uint32_t i = 0; i < asset->SplatCount; ++i)
            if (keep(asset->Positions[i]))
                result.insert(i);
        return result;
    }

    ~SurvivingOrderTest() override {
        cutouts.Dispose();
        boundsBuffer.Dispose();
        size.Dispose();
    }

    Ref<OrvexAssetUncompressed> asset;
    Ref<SceneObject> rendererObject;
    // Declared after the asset and the scene object it is built from, so it is destroyed before
    // them.
    std::unique_ptr<FakeRenderer> renderer;
    GraphicsBuffer cutouts;
    GraphicsBuffer boundsBuffer{GraphicsBuffer::Target::Structured, 6, 4};
    GraphicsBuffer size{GraphicsBuffer::Target::IndirectArguments, 1, 4};
};

using T = OrvexCutout::Type;
// The surface counts as inside: with radius 2, the point (2, 0, 0) gives 4 <= 4 and is kept.
// Integer grid points often fall exactly on a surface, so this has to agree with the pass there.
bool InSphere(Vector3 p, Vector3 c, float r) { return (p - c).SqrMagnitude() <= r * r; }
bool InBox(Vector3 p, Vector3 c, Vector3 h) {
    return std::abs(p.x - c.x) <= h.x && std::abs(p.y - c.y) <= h.y && std::abs(p.z - c.z) <= h.z;
}
} // namespace

TEST_F(SurvivingOrderTest, NoCutoutsKeepsEverySplat) {
    EXPECT_EQ(Run({}).size(), 729u);
}

TEST_F(SurvivingOrderTest, ShapesInversionAndCombinations) {
    const Vector3 o{0, 0, 0};
    struct Case {
        const char* name;
        std::vector<Shape> shapes;
        std::function<bool(Vector3)> keep;
    };
    // Scale acts as radius or half size: the box at (1, 1, 1) with scale (1, 2, 1) keeps x 0..2, y
    // -1..3 and z 0..2, which is 3 * 5 * 3 = 45 splats. Plain shapes add up, while an inverted one
    // takes its inside away: the last case keeps 343 - 33 = 310.
    const Case cases[] = {
        {"sphere", {{T::Ellipsoid, false, o, {2, 2, 2}}}, [&](Vector3 p) { return InSphere(p, o, 2); }},
        {"ellipsoid", {{T::Ellipsoid, false, {1, 0, 0}, {3, 1, 1}}},
         [](Vector3 p) { return (p.x - 1) * (p.x - 1) / 9 + p.y * p.y + p.z * p.z <= 1; }},
        {"box", {{T::Box, false, {1, 1, 1}, {1, 2, 1}}}, [](Vector3 p) { return InBox(p, {1, 1, 1}, {1, 2, 1}); }},
        {"inverted box", {{T::Box, true, o, {1, 1, 1}}}, [&](Vector3 p) { return !InBox(p, o, {1, 1, 1}); }},
        {"union of two", {{T::Ellipsoid, false, {-3, 0, 0}, {1, 1, 1}}, {T::Box, false, {3, 0, 0}, {1, 1, 1}}},
         [](Vector3 p) { return InSphere(p, {-3, 0, 0}, 1) || InBox(p, {3, 0, 0}, {1, 1, 1}); }},
        {"box minus sphere", {{T::Box, false, o, {3, 3, 3}}, {T::Ellipsoid, true, o, {2, 2, 2}}},
         [&](Vector3 p) { return InBox(p, o, {3, 3, 3}) && !InSphere(p, o, 2); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.shapes), Expected(c.keep)) << c.name;
}

TEST_F(SurvivingOrderTest, InactiveRecordsAreIgnored) {
    OrvexCutout::ShaderData inactive{};
    inactive.typeAndFlags = 0xFFFFFFFFu;
    // A list holding nothing but inactive records must act like an empty one, not like cutouts
    // that keep nothing. The records are uploaded directly because Run builds its own from
    // components.
    cutouts = asset->UpdateCutoutsBuffer(cutouts, {inactive, inactive});
    asset->InitOrder(*renderer->SorterResource(), renderer->Resource(), false);
    GraphicsBuffer::CopyCount(renderer->SorterResource()->OrderBuffer(), size, 0);
    EXPECT_EQ(size.GetData<uint32_t>()[0], 729u);
}

TEST_F(SurvivingOrderTest, BoundsCoverTheSurvivors) {
    Bounds bounds;
    Run({{T::Box, false, {2, -1, 0}, {1, 1, 2}}}, &bounds);
    EXPECT_EQ(bounds.Min(), Vector3(1, -2, -2));
    EXPECT_EQ(bounds.Max(), Vector3(3, 0, 2));

    // Everything cut away: the words keep their reset values.
    Run({{T::Box, false, {100, 100, 100}, {1, 1, 1}}}, &bounds);
    EXPECT_EQ(bounds.Min(), Vector3(32767, 32767, 32767));
}

TEST_F(SurvivingOrderTest, OnlyUploadedSplatsTakePart) {
    renderer->Resource().UploadedCount = 100;
    const auto survivors = Run({});
    EXPECT_EQ(survivors.size(), 100u);
    // The indices are distinct, so 100 of them with 99 as the highest can only be 0 to 99.
    EXPECT_EQ(*survivors.rbegin(), 99u);
}

#include <gtest/gtest.h>

#include "Engine/Gpu/GraphicsBuffer.h"
#include "Engine/Rendering/DrawScratch.h"
#include "tests/Engine/Rendering/DrawFixture.h"
#include "tests/Engine/Rendering/TestPrepareProgram.h"
#include "tests/Engine/Rendering/TestPreparedProgram.h"

using namespace Engine;

namespace {

// Draws whose shader comes with a preparation kernel: the kernel runs before each draw with
// the draw's values and writes the scratch the draw reads.
class PreparationTest : public EngineTest::DrawFixture {
protected:
    PreparationTest() {
        preparedShader = Object::Create<Shader>(&TestShaders::TestPrepared(), "TestPrepared", BlendMode::Opaque);
        DrawPreparation preparation;
        preparation.source = &TestShaders::TestPrepare();
        preparation.kernel = "Prepare";
        preparation.threadGroupSize = 64;
        preparation.itemsPerInstance = "_ItemsPerInstance";
        preparation.itemStride = 16;
        preparation.scratch = "_Scratch";
        preparation.owner = "_Owner";
        preparedShader->SetPreparation(preparation);
        material = Object::Create<Material>(preparedShader);
        material->Properties().SetInt(ShaderParams::PropertyToID("_ItemsPerInstance"), 1);
    }
    ~PreparationTest() override {
        CameraRenderLoop::ReleaseScratch();
        owner.Dispose();
    }

    // A quad at `centre` of the given colour, its scratch keyed by `owner`.
    void SubmitPrepared(Vector3 centre, Color color, const GraphicsBuffer& key) {
        RenderParams params(material);
        params.worldBounds = Bounds(centre, {0.5f, 0.5f, 0.01f});
        params.matProps.SetMatrix(k_matrixM, Matrix4x4::TRS(centre, Quaternion::Identity(), {0.5f, 0.5f, 1}));
        params.matProps.SetVector(k_color, {color.r, color.g, color.b, color.a});
        params.matProps.SetBuffer(ShaderParams::PropertyToID("_Owner"), key);
        DrawQueue::RenderMeshInstanced(params, quad, 0, 1);
    }

    Ref<Shader> preparedShader;
    Ref<Material> material;
    GraphicsBuffer owner{GraphicsBuffer::Target::Structured, 1, 4, "owner"};
};

TEST_F(PreparationTest, EachDrawReadsWhatItsOwnPreparationWrote) {
    // Two draws of one owner in one camera: each needs its own scratch, or the second
    // preparation would overwrite what the first draw reads.
    SubmitPrepared({-1, 0, 5}, Color(1, 0, 0, 1), owner);
    SubmitPrepared({1, 0, 5}, Color(0, 1, 0, 1), owner);
    const std::vector<uint8_t> pixels = RenderAndRead();
    const auto left = Project({-1, 0, 5}), right = Project({1, 0, 5});
    // Half the colour from the kernel, and alpha 1 from the camera's target width of 64.
    EXPECT_EQ(At(pixels, left[0], left[1]), (EngineTest::Pixel{128, 0, 0, 255}));
    EXPECT_EQ(At(pixels, right[0], right[1]), (EngineTest::Pixel{0, 128, 0, 255}));
    EXPECT_EQ(Centre(pixels), k_background);
    EXPECT_EQ(CameraRenderLoop::ScratchCount(), 2u);
}

TEST_F(PreparationTest, ScratchLivesAcrossFramesAndGoesWithItsOwner) {
    for (int frame = 0; frame < 3; ++frame) {
        DrawQueue::Clear();
        SubmitPrepared({0, 0, 5}, Color(0, 0, 1, 1), owner);
        EXPECT_EQ(Centre(RenderAndRead()), (EngineTest::Pixel{0, 0, 128, 255}));
        EXPECT_EQ(CameraRenderLoop::ScratchCount(), 1u) << "frame " << frame << " reuses the scratch";
    }
    owner.Dispose();
    DrawQueue::Clear();
    RenderAndRead();
    EXPECT_EQ(CameraRenderLoop::ScratchCount(), 0u) << "a disposed owner frees its scratch";
}

TEST(DrawScratchTest, BuffersAreKeptPerOwnerAndRankAndGrowByHalf) {
    DrawScratch scratch;
    GraphicsBuffer a(GraphicsBuffer::Target::Structured, 1, 4, "a"), b(GraphicsBuffer::Target::Structured, 1, 4, "b");
    const GraphicsBuffer first = scratch.Acquire(a, 0, 400);
    EXPECT_EQ(first.Count(), 100u);
    EXPECT_TRUE(scratch.Acquire(a, 0, 200) == first) << "big enough: the same buffer";
    EXPECT_FALSE(scratch.Acquire(a, 1, 200) == first);
    EXPECT_FALSE(scratch.Acquire(b, 0, 200) == first);
    EXPECT_EQ(scratch.Count(), 3u);
    const GraphicsBuffer grown = scratch.Acquire(a, 0, 404);
    EXPECT_EQ(grown.Count(), 150u) << "grows by half again, so a slowly growing count rarely reallocates";
    EXPECT_FALSE(first.IsValid()) << "the outgrown buffer is freed";

    b.Dispose();
    scratch.Sweep(2);
    EXPECT_EQ(scratch.Count(), 2u) << "b's scratch goes with b";
    scratch.Acquire(a, 0, 4);
    scratch.Sweep(2);
    scratch.Sweep(2);
    scratch.Acquire(a, 0, 4);
    scratch.Sweep(2);
    EXPECT_EQ(scratch.Count(), 1u) << "a's rank 1, idle for three sweeps, is gone; rank 0 stays";
    a.Dispose();
}

} // namespace

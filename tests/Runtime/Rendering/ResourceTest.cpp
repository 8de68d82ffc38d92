/*
 * Checks the GPU resources that hold splat data: which buffers a layout creates, how
 * OrvexResourceManager shares and disposes them, and how an asset copies its arrays into them at
 * once or in batches. The usual path is Get, then an upload, then one Release for each Get; the
 * last Release frees the buffers even if a test still holds the shared pointer. Batched uploads
 * send their first batch inside the call and continue with each world.Step, so tests count steps
 * to know how many splats have arrived.
 */
#include <gtest/gtest.h>

#include "Engine/Log/Log.h"
#include "Engine/Rendering/MaterialPropertyBlock.h"
#include "Engine/Gpu/ShaderParams.h"
#include "RenderingFixture.h"
#include "Runtime/Resources/OrvexResourceManager.h"
#include "Runtime/Resources/OrvexResourceUncompressed.h"
#include "Runtime/Resources/OrvexResourceSpark.h"

using namespace Engine;
using namespace Orvex;

namespace {
// Adds access to the concrete buffers, which the base resource type handed out by the manager does
// not offer here.
class ResourceTest : public OrvexTest::RenderingFixture {
protected:
    // The cast is to a reference, so a resource of another layout throws std::bad_cast and fails
    // the test instead of giving a null pointer.
    static OrvexResourceUncompressed& Uncompressed(const std::shared_ptr<OrvexResource>& r) {
        return dynamic_cast<OrvexResourceUncompressed&>(*r);
    }
};
} // namespace

TEST_F(ResourceTest, BuffersFollowTheLayoutAndBandCount) {
    // Zero splats win over the band count: even with three bands no buffer is created.
    OrvexResourceUncompressed none(0, 3);
    EXPECT_FALSE(none.PositionBuffer());
    EXPECT_FALSE(none.SHBuffer());

    OrvexResourceUncompressed flat(10, 0);
    EXPECT_EQ(flat.PositionBuffer().Count(), 10u);
    // Strides are in bytes: three floats make 12, four make 16.
    EXPECT_EQ(flat.PositionBuffer().Stride(), 12u);
    EXPECT_EQ(flat.RotationBuffer().Stride(), 16u);
    EXPECT_EQ(flat.ColorBuffer().Stride(), 16u);
    EXPECT_FALSE(flat.SHBuffer()) << "no SH buffer without SH bands";

    OrvexResourceUncompressed sh3(10, 3);
    // Three bands need 3 + 5 + 7 = 15 coefficients per splat, so ten splats take 150 elements.
    EXPECT_EQ(sh3.SHBuffer().Count(), 150u);

    // The packed layout keeps one buffer per band, and two bands leave the third buffer unset.
    OrvexResourceSpark packed(10, 2);
    EXPECT_EQ(packed.PackedSplatsBuffer().Stride(), 16u);
    EXPECT_EQ(packed.PackedSH1Buffer().Stride(), 8u);
    EXPECT_EQ(packed.PackedSH2Buffer().Stride(), 16u);
    EXPECT_FALSE(packed.PackedSH3Buffer());
    packed.Dispose();
    EXPECT_FALSE(packed.PackedSplatsBuffer());
}

TEST_F(ResourceTest, CacheSharesOneResourceCountedByReference) {
    LogCapture log;
    auto asset = MakeAsset(8);
    // Read while the asset is alive, since the releases below happen after its destruction.
    const int32_t id = asset->GetInstanceID();
    std::shared_ptr<OrvexResource> a = OrvexResourceManager::Get(*asset);
    std::shared_ptr<OrvexResource> b = OrvexResourceManager::Get(*asset);
    EXPECT_EQ(a, b);
    // Two Get calls mean two holders, although both pointers are the same.
    EXPECT_EQ(OrvexResourceManager::Find(id)->RefCount, 2);
    asset->UploadData(*a);
    asset->UploadData(*b); // already uploaded: nothing happens
    EXPECT_EQ(b->UploadedCount, 8u);

    // The asset may be destroyed while holders release by its identifier.
    Object::DestroyImmediate(asset.Get());
    OrvexResourceManager::Release(id);
    // The shared pointers a and b keep the object itself alive, so its buffers can be inspected
    // after the cache has let go. Reference counting in the manager, not shared_ptr, decides when
    // the buffers are freed.
    EXPECT_TRUE(Uncompressed(a).PositionBuffer()) << "one holder left";
    OrvexResourceManager::Release(id);
    EXPECT_FALSE(Uncompressed(a).PositionBuffer()) << "the last release disposes";
    EXPECT_EQ(OrvexResourceManager::Find(id), nullptr);
    EXPECT_TRUE(log.Messages(LogLevel::Warning).empty());

    OrvexResourceManager::Release(id);
    // Identifier 0 is ignored quietly. Only the call before it warns, which is why exactly one
    // message is expected.
    OrvexResourceManager::Release(0);
    EXPECT_EQ(log.Messages(LogLevel::Warning), (std::vector<std::string>{"Trying to release a GPU resource that is not cached."}));
}

TEST_F(ResourceTest, UploadAtOnceCopiesEveryArray) {
    auto asset = MakeAsset(5, 1);
    auto resource = OrvexResourceManager::Get(*asset);
    asset->UploadData(*resource);
    EXPECT_TRUE(resource->Uploaded);
    EXPECT_EQ(resource->UploadedCount, 5u);
    auto& r = Uncompressed(resource);
    // Reads the data back from the GPU buffer, so the comparison covers the transfer and not just
    // the counters.
    auto positions = r.PositionBuffer().GetData<Vector3>();
    auto shs = r.SHBuffer().GetData<Vector3>();
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(positions[i], asset->Positions[i]);
    // One band has three coefficients: 5 * 3 = 15.
    ASSERT_EQ(shs.size(), 15u);
    for (size_t j = 0; j < shs.size(); ++j)
        EXPECT_EQ(shs[j], asset->SHs[j]);
    OrvexResourceManager::Release(*asset);

    // A zero-splat asset has no buffers and uploads nothing.
    auto empty = MakeAsset(0);
    auto none = OrvexResourceManager::Get(*empty);
    empty->UploadData(*none);
    EXPECT_TRUE(none->Uploaded);
    EXPECT_EQ(none->UploadedCount, 0u);
    // This Get takes a second reference to the cached empty resource, hence the two releases at
    // the end.
    empty->UploadDataAsync(OrvexResourceManager::Get(*empty));
    EXPECT_EQ(world.Tasks().RunningCount(), 0u);
    OrvexResourceManager::Release(*empty);
    OrvexResourceManager::Release(*empty);
}

// Follows one upload to its end: 100000 splats inside the call, 200000 after one step, and the
// remaining 50000 in the next.
TEST_F(ResourceTest, BatchedUploadSendsOneBatchPerFrame) {
    auto asset = MakeAsset(250000);
    auto resource = OrvexResourceManager::Get(*asset);
    asset->UploadDataAsync(resource);
    EXPECT_TRUE(resource->Uploaded);
    EXPECT_EQ(resource->UploadedCount, 100000u) << "the first batch goes inside the call";
    asset->UploadData(*resource); // an upload is running: nothing more
    EXPECT_EQ(resource->UploadedCount, 100000u);
    world.Step(0.016);
    EXPECT_EQ(resource->UploadedCount, 200000u);
    // The batch size is read anew for each batch. A million exceeds the 50000 splats left, so the
    // last batch is cut to what remains.
    Settings().UploadBatchSize = 1000000; // applies to the next batch
    world.Step(0.016);
    EXPECT_EQ(resource->UploadedCount, 250000u);
    EXPECT_EQ(world.Tasks().RunningCount(), 1u) << "completes at the resumption after the last batch";
    world.Step(0.016);
    EXPECT_EQ(world.Tasks().RunningCount(), 0u);
    auto positions = Uncompressed(resource).PositionBuffer().GetData<Vector3>();
    EXPECT_EQ(positions[249999], asset->Positions[249999]);
    // The first splat of the second batch; a wrong start offset would show here, while the check
    // above covers the end of the last batch.
    EXPECT_EQ(positions[100000], asset->Positions[100000]);
    OrvexResourceManager::Release(*asset);
}

TEST_F(ResourceTest, BatchedUploadStopsSilentlyWhenTheResourceIsDisposed) {
    LogCapture log;
    Settings().UploadBatchSize = 10;
    auto asset = MakeAsset(35);
    auto resource = OrvexResourceManager::Get(*asset);
    asset->UploadDataAsync(resource);
    world.Step(0.016);
    EXPECT_EQ(resource->UploadedCount, 20u);
    // The test is the sole holder, so this frees the buffers while 15 of the 35 splats are still
    // waiting.
    OrvexResourceManager::Release(*asset);
    // The pending task finds its target disposed and ends without writing or logging; the second
    // step shows that it does not come back.
    world.Step(0.016);
    world.Step(0.016);
    EXPECT_EQ(resource->UploadedCount, 20u) << "splats uploaded before the failure are kept";
    EXPECT_EQ(world.Tasks().RunningCount(), 0u);
    EXPECT_TRUE(log.Messages(LogLevel::Warning).empty());
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
    // Uploaded stays set: no second upload of this resource starts.
    asset->UploadDataAsync(resource);
    EXPECT_EQ(resource->UploadedCount, 20u);
}

// The running upload must not depend on the asset staying alive. Ten splats go inside the call and
// ten with each of the next two steps, all 30 arriving after Destroy was requested.
TEST_F(ResourceTest, BatchedUploadSurvivesItsAssetBeingDestroyed) {
    Settings().UploadBatchSize = 10;
    auto asset = MakeAsset(30);
    auto resource = OrvexResourceManager::Get(*asset);
    const int32_t id = asset->GetInstanceID();
    asset->UploadDataAsync(resource);
    Object::Destroy(asset.Get());
    world.Step(0.016);
    world.Step(0.016);
    world.Step(0.016);
    EXPECT_EQ(resource->UploadedCount, 30u);
    OrvexResourceManager::Release(id);
}

TEST_F(ResourceTest, PropertyBlockGetsTheBuffersAndTheKernelIsFound) {
    auto asset = MakeAsset(4, 2);
    auto resource = OrvexResourceManager::Get(*asset);
    MaterialPropertyBlock block;
    asset->SetupMaterialPropertyBlock(block, *resource);
    auto& r = Uncompressed(resource);
    EXPECT_TRUE(block.GetBuffer(OrvexAssetUncompressed::k_positionBuffer) == r.PositionBuffer());
    EXPECT_TRUE(block.GetBuffer(OrvexAssetUncompressed::k_colorBuffer) == r.ColorBuffer());
    EXPECT_TRUE(block.GetBuffer(OrvexAssetUncompressed::k_shBuffer) == r.SHBuffer());
    // An asset with SH bands fills five arrays, and the block holds five values to match.
    EXPECT_EQ(block.Values().size(), 5u);

    // A resource of the other layout is refused before anything is bound.
    OrvexResourceSpark other(4, 2);
    MaterialPropertyBlock untouched;
    EXPECT_THROW(asset->SetupMaterialPropertyBlock(untouched, other), std::invalid_argument);
    EXPECT_TRUE(untouched.IsEmpty());
    OrvexResourceManager::Release(*asset);
}

TEST_F(ResourceTest, CutoutsAndBoundsBuffers) {
    auto asset = MakeAsset(4);
    auto resource = OrvexResourceManager::Get(*asset);
    MaterialPropertyBlock block;
    asset->SetupMaterialPropertyBlock(block, *resource);

    // Takes the present buffer and the records, and returns the buffer to use from then on. The
    // caller must replace its handle with the result, because the old buffer may have been freed.
    GraphicsBuffer one = asset->UpdateCutoutsBuffer({}, {});
    EXPECT_EQ(one.Count(), 1u) << "never empty";
    std::vector<OrvexCutout::ShaderData> three(3);
    // Marks the last record, so reading it back shows that the copy reached the end of the array.
    three[2].typeAndFlags = 257;
    GraphicsBuffer b3 = asset->UpdateCutoutsBuffer(one, three);
    EXPECT_FALSE(one.IsValid()) << "a buffer of the wrong size is freed";
    EXPECT_EQ(b3.Count(), 3u);
    EXPECT_TRUE(asset->UpdateCutoutsBuffer(b3, three) == b3) << "reused when the size fits";
    EXPECT_EQ(b3.GetData<OrvexCutout::ShaderData>()[2].typeAndFlags, 257u);
    b3.Dispose();

    // Six elements of four bytes, read back as unsigned integers so that the stored bits are
    // compared exactly.
    GraphicsBuffer bounds(GraphicsBuffer::Target::Structured, 6, 4);
    asset->UpdateBoundsBuffer(bounds);
    EXPECT_EQ(bounds.GetData<uint32_t>(),
              (std::vector<uint32_t>{0xC6FFFE00, 0xC6FFFE00, 0xC6FFFE00, 0x38FFFFFF, 0x38FFFFFF, 0x38FFFFFF}));
    bounds.Dispose();
    OrvexResourceManager::Release(*asset);
}

TEST_F(ResourceTest, OperationsFailWithoutSettings) {
    // Has to come before the first use of the settings in this test. The fixture constructor
    // registers them again for the next test.
    Resources::Unregister(OrvexSettings::k_orvexSettingsResourcesPath);
    auto asset = MakeAsset(4);
    // Creating and caching the resource works without settings; only the operations below need
    // them.
    auto resource = OrvexResourceManager::Get(*asset);
    MaterialPropertyBlock block;
    EXPECT_THROW(asset->SetupMaterialPropertyBlock(block, *resource), std::runtime_error);
    EXPECT_TRUE(block.IsEmpty());
    // The batched upload ends at its first step, silently.
    asset->UploadDataAsync(resource);
    EXPECT_EQ(resource->UploadedCount, 0u);
    EXPECT_EQ(world.Tasks().RunningCount(), 0u);
    OrvexResourceManager::Release(*asset);
}

/*
 * Drives an OrvexRenderer through whole frames and checks what it leaves behind: draw calls in the
 * static DrawQueue, a reference-counted resource in OrvexResourceManager, and a registration in
 * OrvexSorter. A test sets fields on the renderer, the asset or the settings, then calls Frame(),
 * which empties the queue and steps the world once, so the pending draws belong to that frame
 * alone. Field changes are therefore visible in the draws after the next Frame(). The last two
 * tests bypass the scene component and question OrvexRendererImpl directly about when sorting and
 * cutouts are due.
 */
#include <gtest/gtest.h>

#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Log/Log.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/DrawQueue.h"
#include "RenderingFixture.h"
#include "Runtime/Renderer/OrvexRenderer.h"
#include "Runtime/Resources/OrvexResource.h"
#include "Runtime/Resources/OrvexResourceManager.h"
#include "Runtime/Sorting/OrvexSorter.h"

using namespace Engine;
using namespace Orvex;

namespace {
// Gives each test a scene object with an enabled renderer that has no asset yet. The base fixture
// is built first, so the world and the registered settings exist before the object is created.
class RendererTest : public OrvexTest::RenderingFixture {
protected:
    RendererTest() {
        // The returned reference is dropped; the call is made so that the settings are loaded
        // before the renderer is added.
        Settings();
        DrawQueue::Clear();
        object = SceneObject::Create("splats");
        renderer = object->AddComponent<OrvexRenderer>().Get();
    }
    // The queue is static and outlives the fixture, so draws left by the last frame would
    // otherwise be seen by whatever runs next.
    ~RendererTest() override { DrawQueue::Clear(); }

    // Clearing has to come before the step: the step queues the draws, and they must still be
    // there when the test reads them. References into Pending() taken earlier do not survive this
    // call.
    void Frame() {
        DrawQueue::Clear();
        world.Step(1.0 / 60);
    }

    Ref<SceneObject> object;
    // Not owned: the component belongs to object and is valid as long as that is.
    OrvexRenderer* renderer = nullptr;
};
} // namespace

TEST_F(RendererTest, TakesUpAnAssetAndDrawsItsUploadedSplats) {
    EXPECT_FALSE(renderer->Valid());
    Frame();
    EXPECT_TRUE(DrawQueue::Pending().empty()) << "no asset, nothing drawn";
    // Registration with the sorter does not wait for an asset; the enabled renderer alone counts
    // as one entry.
    EXPECT_EQ(OrvexSorter::Instance().RegisteredOrvexs().size(), 1u);

    auto asset = MakeAsset(300, 1);
    renderer->OrvexAsset = asset; // taken up without ReloadAsset
    Frame();
    ASSERT_TRUE(renderer->Valid());
    EXPECT_EQ(renderer->SplatCount(), 300u);
    ASSERT_EQ(DrawQueue::Pending().size(), 1u);
    const DrawCall& draw = DrawQueue::Pending()[0];
    EXPECT_EQ(draw.instanceCount, 3) << "ceil(300 / 128)";
    EXPECT_EQ(draw.params.matProps.GetInt(OrvexRendererImpl::k_splatCount), 300);
    // The field keeps its value of 3 while the property gets the smaller of the two numbers, here
    // min(3, 1) = 1.
    EXPECT_EQ(draw.params.matProps.GetInt(OrvexRendererImpl::k_shDegree), 1) << "the asset's bands cap SHDegree 3";
    EXPECT_EQ(draw.params.matProps.GetInt(OrvexRendererImpl::k_splatInstanceSize), 128);
    EXPECT_EQ(draw.params.matProps.GetFloat(OrvexRendererImpl::k_scaleFactor), 1.0f);
    EXPECT_TRUE(draw.params.material->IsKeywordEnabled("SH_BANDS_1"));
    EXPECT_TRUE(draw.mesh == Settings().Mesh());
}

// Sets each field to a value other than its neutral one, so that a property which ignored its
// field would show up in the single draw call.
TEST_F(RendererTest, RenderParametersFollowTheFields) {
    // Has to be set before the frame that picks the material. With two copies, order 7 ends at the
    // second copy, whose render queue is 3001.
    Settings().MaxRenderOrder = 2;
    renderer->OrvexAsset = MakeAsset(129, 3);
    renderer->SHDegree = 2;
    renderer->Brightness = 0.5f;
    renderer->SplatDownscaleFactor = 0.25f;
    renderer->GammaToLinear = true;
    renderer->RenderOrder = 7; // beyond the last copy: the last one draws
    object->SetLayer(5);
    Frame();
    ASSERT_EQ(DrawQueue::Pending().size(), 1u);
    const DrawCall& draw = DrawQueue::Pending()[0];
    // 129 splats are one more than an instance holds: ceil(129 / 128) = 2, so the last instance is
    // mostly empty.
    EXPECT_EQ(draw.instanceCount, 2);
    EXPECT_EQ(draw.params.layer, 5);
    EXPECT_EQ(draw.params.material->RenderQueue(), 3001);
    // The keyword follows the three bands stored in the asset, while the degree property below
    // follows the lower SHDegree of 2.
    EXPECT_TRUE(draw.params.material->IsKeywordEnabled("SH_BANDS_3"));
    EXPECT_EQ(draw.params.matProps.GetInt(OrvexRendererImpl::k_shDegree), 2);
    EXPECT_EQ(draw.params.matProps.GetInt(OrvexRendererImpl::k_gammaToLinear), 1);
    EXPECT_EQ(draw.params.matProps.GetFloat(OrvexRendererImpl::k_brightness), 0.5f);
    // The property is one minus the downscale field: 1 - 0.25 = 0.75, which also explains the 1.0
    // seen for an untouched renderer.
    EXPECT_EQ(draw.params.matProps.GetFloat(OrvexRendererImpl::k_scaleFactor), 0.75f);
    EXPECT_EQ(draw.params.matProps.GetMatrix(OrvexRendererImpl::k_matrixM), object->GetTransform().LocalToWorldMatrix());
}

// 250 splats in batches of 100 arrive as 100, 200 and 250, one step per frame, and the renderer
// can draw the part that has arrived.
TEST_F(RendererTest, BatchedUploadIsDrawableFromTheFirstBatch) {
    // Must precede the first Frame(), because that frame binds the asset and sends a batch of this
    // size straight away.
    Settings().UploadBatchSize = 100;
    auto asset = MakeAsset(250);
    renderer->OrvexAsset = asset;
    renderer->AsyncUpload = true;
    Frame();
    EXPECT_TRUE(renderer->Valid()) << "the first batch is sent inside the binding";
    EXPECT_EQ(renderer->SplatCount(), 100u);
    EXPECT_EQ(renderer->RemainingCount(), 100u);
    Frame();
    EXPECT_EQ(renderer->SplatCount(), 200u);
    EXPECT_EQ(renderer->RemainingCount(), 200u) << "without cutouts the count follows the upload";
    Frame();
    EXPECT_EQ(renderer->SplatCount(), 250u);
}

TEST_F(RendererTest, WaitingForTheWholeUploadDrawsNothingBefore) {
    Settings().UploadBatchSize = 100;
    renderer->OrvexAsset = MakeAsset(250);
    renderer->AsyncUpload = true;
    // With this off, validity waits for the full count: the two frames below reach 100 and 200 of
    // 250, and the third completes it.
    renderer->RenderBeforeUploadComplete = false;
    Frame();
    Frame();
    EXPECT_FALSE(renderer->Valid());
    EXPECT_TRUE(DrawQueue::Pending().empty());
    Frame();
    EXPECT_TRUE(renderer->Valid());
}

TEST_F(RendererTest, TwoRenderersShareOneResource) {
    auto asset = MakeAsset(64);
    Ref<SceneObject> other = SceneObject::Create("other");
    OrvexRenderer* second = other->AddComponent<OrvexRenderer>().Get();
    renderer->OrvexAsset = asset;
    // Both renderers name the same asset, so the manager hands out one cached resource and counts
    // two holders.
    second->OrvexAsset = asset;
    Frame();
    EXPECT_EQ(OrvexResourceManager::Find(asset->GetInstanceID())->RefCount, 2);
    EXPECT_EQ(DrawQueue::Pending().size(), 2u);
    // Takes effect at once, without a frame: the reference is given back inside the call, which is
    // why the count is read before the next Frame().
    second->SetEnabled(false);
    EXPECT_EQ(second->GpuState(), nullptr) << "disabling frees the GPU state";
    EXPECT_EQ(OrvexResourceManager::Find(asset->GetInstanceID())->RefCount, 1);
    Frame();
    EXPECT_EQ(DrawQueue::Pending().size(), 1u);
    EXPECT_TRUE(renderer->Valid());
}

TEST_F(RendererTest, ReloadRebindsAndADestroyedAssetStopsDrawing) {
    auto asset = MakeAsset(64);
    // Kept aside because the asset is destroyed further down, and the cache is keyed by this
    // number.
    const int32_t id = asset->GetInstanceID();
    renderer->OrvexAsset = asset;
    Frame();
    // Holding the old resource keeps its address in use, so the new one cannot be allocated at the
    // same place and the pointer comparison below is meaningful.
    std::shared_ptr<OrvexResource> first = renderer->GpuState()->OrvexResource;
    renderer->ReloadAsset();
    Frame();
    EXPECT_NE(renderer->GpuState()->OrvexResource, first) << "the only user: freed and made again";
    EXPECT_EQ(OrvexResourceManager::Find(id)->RefCount, 1);

    // The renderer is not told. It notices on the next frame that its asset is gone and stops
    // drawing, yet keeps its reference in the cache.
    Object::DestroyImmediate(asset.Get());
    Frame();
    EXPECT_FALSE(renderer->Valid());
    EXPECT_TRUE(DrawQueue::Pending().empty());
    EXPECT_EQ(renderer->SplatCount(), 64u) << "the resource stays held until the next binding";
    ASSERT_NE(OrvexResourceManager::Find(id), nullptr);
    renderer->SetEnabled(false);
    EXPECT_EQ(OrvexResourceManager::Find(id), nullptr) << "released by the remembered identifier";
}

// An empty asset is not bound at all: no GPU state is created, so there is nothing to release
// later.
TEST_F(RendererTest, ZeroSplatAssetIsNeverValid) {
    renderer->OrvexAsset = MakeAsset(0);
    Frame();
    EXPECT_FALSE(renderer->Valid());
    EXPECT_EQ(renderer->SplatCount(), 0u);
    EXPECT_EQ(renderer->GpuState(), nullptr);
}

// A cutout with the default target applies to the renderer on its direct parent object; All
// applies to every renderer here and Specific to the one it names. The expected lists also fix the
// order: the child's cutout comes before those found elsewhere.
TEST_F(RendererTest, CutoutsSelectByTarget) {
    Ref<SceneObject> child = SceneObject::Create("child", &object->GetTransform());
    Ref<SceneObject> grandchild = SceneObject::Create("grandchild", &child->GetTransform());
    Ref<SceneObject> loose = SceneObject::Create("loose");
    Ref<SceneObject> otherRenderer = SceneObject::Create("other");
    OrvexRenderer* other = otherRenderer->AddComponent<OrvexRenderer>().Get();

    OrvexCutout* parent = child->AddComponent<OrvexCutout>().Get();
    // Two levels below the renderer, so it must be absent from both lists.
    OrvexCutout* tooDeep = grandchild->AddComponent<OrvexCutout>().Get();
    OrvexCutout* all = loose->AddComponent<OrvexCutout>().Get();
    all->m_Target = OrvexCutout::Target::All;
    OrvexCutout* mine = loose->AddComponent<OrvexCutout>().Get();
    mine->m_Target = OrvexCutout::Target::Specific;
    mine->m_SpecifcRenderer = renderer;
    OrvexCutout* theirs = loose->AddComponent<OrvexCutout>().Get();
    theirs->m_Target = OrvexCutout::Target::Specific;
    theirs->m_SpecifcRenderer = other;
    (void)tooDeep;

    EXPECT_EQ(renderer->Cutouts(), (std::vector<OrvexCutout*>{parent, all, mine}));
    EXPECT_EQ(other->Cutouts(), (std::vector<OrvexCutout*>{all, theirs}));
    // A disabled cutout drops out of the list immediately; no frame is needed.
    all->SetEnabled(false);
    EXPECT_EQ(renderer->Cutouts(), (std::vector<OrvexCutout*>{parent, mine}));
    Object::DestroyImmediate(otherRenderer.Get());
    // The reference to the destroyed renderer compares equal to null instead of dangling.
    EXPECT_TRUE(theirs->m_SpecifcRenderer == nullptr);
}

// Walks one renderer through a sequence of cutout states. Each stage builds on the previous one,
// so the order of the stages matters.
TEST_F(RendererTest, CutoutsRunTheSurvivingPassOnlyWhenTheirRecordsChange) {
    auto asset = MakeAsset(100); // x = 0..99 on a line
    renderer->OrvexAsset = asset;
    Frame();
    EXPECT_EQ(renderer->RemainingCount(), 100u);
    EXPECT_FALSE(renderer->SorterResource()->Initialized()) << "no cutouts: the sorter starts from the identity";

    Ref<SceneObject> box = SceneObject::Create("box", &object->GetTransform());
    box->GetTransform().SetLocalPosition({10, 0, 0});
    // The box reaches one scale unit to either side of its centre: 10 - 2.5 = 7.5 to 12.5, which
    // holds the whole numbers 8 to 12.
    box->GetTransform().SetLocalScale({2.5f, 1, 1});
    OrvexCutout* cutout = box->AddComponent<OrvexCutout>().Get();
    cutout->m_Type = OrvexCutout::Type::Box;
    Frame();
    EXPECT_EQ(renderer->RemainingCount(), 5u) << "x = 8..12";
    EXPECT_TRUE(renderer->SorterResource()->Initialized()) << "the sorter must not refill the survivors";
    EXPECT_EQ(renderer->Bounds().center, Vector3(10, 0, 0));
    // The bounds are taken from the surviving splat positions and not from the box: (12 - 8) / 2 =
    // 2 along x, and zero where the line has no thickness.
    EXPECT_EQ(renderer->Bounds().extents, Vector3(2, 0, 0));
    const auto* draws = &DrawQueue::Pending();
    ASSERT_EQ(draws->size(), 1u);
    EXPECT_EQ((*draws)[0].params.matProps.GetInt(OrvexRendererImpl::k_splatCount), 5);

    // Unchanged records: the pass does not run again, whatever happens to the buffers.
    renderer->SetRemainingCount(77);
    // 77 is a count the pass could not produce here, so finding it after the frame proves that the
    // pass was skipped. Moving the box then changes the record, and the real count of 5 replaces
    // it.
    Frame();
    EXPECT_EQ(renderer->RemainingCount(), 77u);
    box->GetTransform().SetLocalPosition({20, 0, 0});
    Frame();
    EXPECT_EQ(renderer->RemainingCount(), 5u);
    EXPECT_EQ(renderer->Bounds().center, Vector3(20, 0, 0));

    // With the bounds update off, the renderer reports the asset's own bounds, even though the
    // inverted box still removes splats: 100 - 5 = 95.
    renderer->CutoutsUpdateBounds = false;
    cutout->m_Invert = true;
    Frame();
    EXPECT_EQ(renderer->RemainingCount(), 95u);
    EXPECT_EQ(renderer->Bounds(), asset->Bounds);

    // A single survivor gets the minimum box around it.
    cutout->m_Invert = false;
    renderer->CutoutsUpdateBounds = true;
    // The box now spans 19.5 to 20.5 and holds x = 20 alone, whose tight bounds would have no
    // size.
    box->GetTransform().SetLocalScale({0.5f, 1, 1});
    Frame();
    EXPECT_EQ(renderer->RemainingCount(), 1u);
    EXPECT_EQ(renderer->Bounds().center, Vector3(20, 0, 0));
    EXPECT_EQ(renderer->Bounds().extents, Vector3(0.1f, 0.1f, 0.1f));

    // Everything cut away: no draw.
    cutout->m_Invert = false;
    // The line ends at x = 99, far from the box, so no splat is inside it.
    box->GetTransform().SetLocalPosition({500, 0, 0});
    Frame();
    EXPECT_EQ(renderer->RemainingCount(), 0u);
    EXPECT_TRUE(DrawQueue::Pending().empty());

    // The last cutout gone: every uploaded splat again.
    cutout->SetEnabled(false);
    Frame();
    EXPECT_EQ(renderer->RemainingCount(), 100u);
    // With the survivors' order no longer needed, the sorter has to start again from the identity
    // order over all splats.
    EXPECT_FALSE(renderer->SorterResource()->Initialized());
}

// Feeds the schedule frame by frame and writes each decision as a digit, so a whole pattern is
// compared as one string. There is no camera in this world, so camera movement cannot disturb the
// pattern.
TEST_F(RendererTest, RefreshScheduleFollowsTheModeAndRates) {
    OrvexRendererImpl impl(16);
    struct Case {
        OrvexSortMode mode;
        uint32_t sortRate, cutoutsRate;
        const char* sorts;   // per frame: 1 sorts
        const char* cutouts; // per frame: 1 evaluates cutouts
    };
    // In the fourth row sorts fall on frames 0, 2, 4, 6, 8 and 10, and every third of them, frames
    // 0 and 6, also evaluates cutouts. The Always rows show that the mode ignores the rates.
    const Case cases[] = {
        {OrvexSortMode::Always, 1, 1, "111111", "111111"},
        {OrvexSortMode::Always, 5, 5, "111111", "111111"},
        {OrvexSortMode::SortEveryNFrames, 3, 1, "100100", "100100"},
        {OrvexSortMode::CutoutsEveryNSorts, 2, 3, "101010101010", "100000100000"},
        {OrvexSortMode::SortEveryNFrames, 0, 1, "100000", "100000"},
    };
    for (const Case& c : cases) {
        // Restarts the schedule for each row, which is why each pattern begins with 1 whatever the
        // previous row left behind.
        impl.ForceRefresh();
        std::string sorts, cutouts;
        for (size_t f = 0; f < std::string(c.sorts).size(); ++f) {
            // The method takes the number of frames or sorts to skip, hence the minus one: rate 3
            // skips two. A rate of 0 wraps to 4294967295, so after the forced first frame no
            // further sort falls due within the row.
            impl.EvaluateRefreshRequired(c.mode, c.sortRate - 1u, c.cutoutsRate - 1u);
            sorts += impl.ComputeSortRequired ? '1' : '0';
            cutouts += impl.ComputeCutoutsRequired ? '1' : '0';
        }
        EXPECT_EQ(sorts, c.sorts) << int(c.mode) << " " << c.sortRate;
        EXPECT_EQ(cutouts, c.cutouts) << int(c.mode) << " " << c.sortRate;
    }
}

// The pose is compared with the one stored at the last refresh, not with that of the previous
// frame.
TEST_F(RendererTest, CameraMovementBeyondAThresholdForcesARefresh) {
    OrvexRendererImpl impl(16);
    Ref<SceneObject> cameraObject = SceneObject::Create("camera");
    cameraObject->AddComponent<Camera>();
    Transform& t = cameraObject->GetTransform();
    t.SetLocalEulerAngles({0, 1, 0});
    auto sorts = [&] {
        // Skipping 99 frames puts the next regular sort beyond the end of the test, so a true
        // result after the first call comes from the camera.
        impl.EvaluateRefreshRequired(OrvexSortMode::SortEveryNFrames, 99, 0);
        return impl.ComputeSortRequired;
    };
    EXPECT_TRUE(sorts()) << "a camera seen for the first time";
    EXPECT_FALSE(sorts());
    t.SetPosition({0.15f, 0, 0});
    EXPECT_FALSE(sorts()) << "within the threshold";
    // Only 0.1 further than the frame before, but 0.25 from the position at the last sort.
    t.SetPosition({0.25f, 0, 0});
    EXPECT_TRUE(sorts()) << "small moves add up until they cross it";
    EXPECT_FALSE(sorts());
    t.SetLocalEulerAngles({0, 359.5f, 0});
    EXPECT_TRUE(sorts()) << "1.5 degrees across 0/360 compares as 358.5";
    // The last sort stored 359.5 degrees, and the difference of 4.5 stays within the angle
    // threshold.
    t.SetLocalEulerAngles({0, 355, 0});
    EXPECT_FALSE(sorts());
}

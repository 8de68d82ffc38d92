/*
 * Checks how the shared sorter picks renderers for a camera, records their sort and leaves splat
 * indices ordered from back to front. Fake renderers are registered with it; a camera then gathers
 * those that can be drawn, and DispatchSort works on the list left by the last successful
 * gathering. Some tests run the whole way through CameraRenderLoop and read the resulting order,
 * others call the two steps by hand and inspect the recorded commands. The sorter is a single
 * instance that needs a sort program before it does anything, so tests that take the program away
 * put it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "Engine/Gpu/Graphics.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/CameraRenderLoop.h"
#include "Engine/Rendering/GraphicsSettings.h"
#include "FakeRenderer.h"
#include "RenderingFixture.h"

using namespace Engine;
using namespace Orvex;
using OrvexTest::FakeRenderer;

namespace {
class SorterTest : public OrvexTest::RenderingFixture {
protected:
    SorterTest() {
        Settings(); // loading the settings hands the sort program to the sorter
        rendererObject = SceneObject::Create("renderer");
    }
    // The pipeline flag is static and outlives the fixture, so it is reset here even when a test
    // stops early.
    ~SorterTest() override { GraphicsSettings::SetRenderPipelineActive(false); }

    // The position and the target must differ, or there is no direction to look in. The returned
    // reference is used after the local Ref is gone, so the object has to be kept alive elsewhere.
    Camera& MakeCamera(const char* name, Vector3 position, Vector3 lookAt, Camera::Kind kind = Camera::Kind::Game) {
        Ref<SceneObject> object = SceneObject::Create(name);
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetRotation(Quaternion::LookRotation(lookAt - position));
        Camera& camera = *object->AddComponent<Camera>();
        camera.CameraKind = kind;
        return camera;
    }

    // Splats along z at z = 0, 1, ..., n - 1 in a shuffled index order.
    Ref<OrvexAssetUncompressed> DepthLine(uint32_t n) {
        // Depths are a permutation of 0 to n - 1. As no two are equal, the order can be checked
        // with strict comparisons, and the shuffle keeps an unsorted identity order from passing.
        auto asset = MakeAsset(n);
        std::vector<uint32_t> z(n);
        std::iota(z.begin(), z.end(), 0u);
        std::shuffle(z.begin(), z.end(), std::mt19937(7));
        for (uint32_t i = 0; i < n; ++i)
            asset->Positions[i] = {0, 0, float(z[i])};
        return asset;
    }

    // Counts recorded dispatches of one kernel. The program is compared as well as the kernel
    // index, since different programs can use the same index.
    static int CountDispatches(const CommandBuffer& cmd, const ComputeProgram& program, const char* kernel) {
        int n = 0;
        for (const GpuCommand& c : cmd.Commands())
            if (auto* d = std::get_if<GpuCommands::DispatchCompute>(&c))
                n += d->program == program && d->kernel.index == program.FindKernel(kernel);
        return n;
    }

    // Shared by the fake renderers of a test, so moving it moves them all.
    Ref<SceneObject> rendererObject;
};
} // namespace

TEST_F(SorterTest, OrdersSplatsBackToFrontForCamerasOnEitherSide) {
    auto asset = DepthLine(5000);
    FakeRenderer renderer(asset, *rendererObject);
    OrvexSorter& sorter = OrvexSorter::Instance();
    sorter.RegisterOrvex(&renderer);
    ASSERT_TRUE(sorter.Valid());

    // The flag says which end of the line is far away. From z = -10 looking along +z the largest z
    // is farthest; from z = 6000 looking back it is z = 0, so the expected order reverses.
    struct Case { const char* name; Vector3 position; bool farthestHasLargestZ; };
    const Case cases[] = {{"front", {0, 0, -10}, true}, {"behind", {0, 0, 6000}, false}, {"beside", {0.5f, 0, -3}, true}};
    for (const Case& c : cases) {
        Camera& camera = MakeCamera(c.name, c.position, {0, 0, 2500});
        CameraRenderLoop::Render(camera);
        // Read again after each camera, because every sort rewrites the same order buffer.
        const std::vector<uint32_t> order = renderer.Order();
        for (size_t s = 1; s < order.size(); ++s) {
            const float prev = asset->Positions[order[s - 1]].z, next = asset->Positions[order[s]].z;
            ASSERT_TRUE(c.farthestHasLargestZ ? prev > next : prev < next) << c.name << " slot " << s;
        }
    }
}

// A renderer moved, turned and scaled away from the origin, also mirrored (as the viewer
// places a capture), seen by two cameras: each camera's order is back to front in its own
// view of the splats' world positions.
TEST_F(SorterTest, EachCameraOrdersATransformedRendererByItsOwnView) {
    constexpr uint32_t n = 3000;
    auto asset = MakeAsset(n);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-20, 20);
    for (uint32_t i = 0; i < n; ++i)
        asset->Positions[i] = {coordinate(random), coordinate(random), coordinate(random)};
    Transform& pose = rendererObject->GetTransform();
    pose.SetPosition({30, -5, 12});
    pose.SetRotation(Quaternion::Euler(35, 70, 20));
    FakeRenderer renderer(asset, *rendererObject);
    OrvexSorter::Instance().RegisterOrvex(&renderer);

    Camera& a = MakeCamera("a", {-40, 10, -60}, pose.Position());
    Camera& b = MakeCamera("b", {90, 40, 50}, pose.Position());
    // The second scale is negative in x, which mirrors the renderer; the depth order must hold
    // there too.
    for (const Vector3 scale : {Vector3{2, 1, 0.5f}, Vector3{-2, 1, 0.5f}}) {
        pose.SetLocalScale(scale);
        for (Camera* camera : {&a, &b}) {
            SCOPED_TRACE(camera->GetSceneObject().Name() + ", scale x " + std::to_string(scale.x));
            CameraRenderLoop::Render(*camera);
            // The expected depths are computed here on the CPU, independently of the sorter: first
            // the renderer's pose, then the camera's view.
            const Matrix4x4 mv = camera->WorldToCameraMatrix() * pose.LocalToWorldMatrix();
            std::vector<float> viewZ(n);
            for (uint32_t i = 0; i < n; ++i)
                viewZ[i] = mv.MultiplyPoint(asset->Positions[i]).z;

            const std::vector<uint32_t> order = renderer.Order();
            // Sorting a copy and comparing it with 0 to n - 1 proves that no splat is lost or
            // repeated. The depth check alone would accept an order that names one splat n times.
            std::vector<uint32_t> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            std::vector<uint32_t> every(n);
            std::iota(every.begin(), every.end(), 0u);
            ASSERT_EQ(sorted, every) << "every splat once";
            // View z grows towards the camera, so back to front means ascending values. Random
            // depths can nearly coincide, hence the margin of 1e-3 for rounding differences
            // between device and CPU.
            for (size_t s = 1; s < n; ++s)
                ASSERT_LE(viewZ[order[s - 1]], viewZ[order[s]] + 1e-3f) << "slot " << s;
        }
    }
}

TEST_F(SorterTest, SecondCameraSortsWithoutReinitialisingTheOrder) {
    auto asset = DepthLine(100);
    FakeRenderer renderer(asset, *rendererObject);
    OrvexSorter& sorter = OrvexSorter::Instance();
    sorter.RegisterOrvex(&renderer);
    Camera& first = MakeCamera("first", {0, 0, -10}, {0, 0, 0});
    Camera& second = MakeCamera("second", {0, 0, 200}, {0, 0, 0});
    const ComputeProgram& sort = Settings().ComputeShader;

    // Gathering comes before each dispatch, as it builds the list the dispatch walks. Nothing is
    // executed; only the recorded commands are examined.
    ASSERT_TRUE(sorter.GatherOrvexsForCamera(first));
    CommandBuffer a("a");
    sorter.DispatchSort(a, first);
    ASSERT_TRUE(sorter.GatherOrvexsForCamera(second));
    CommandBuffer b("b");
    sorter.DispatchSort(b, second);

    // The payload is initialised once per sorter resource and then reused, since any permutation
    // is a valid start for the next sort. Keys and sort passes, however, are recorded anew for
    // each camera.
    EXPECT_EQ(CountDispatches(a, sort, "InitPayload"), 1);
    EXPECT_EQ(CountDispatches(b, sort, "InitPayload"), 0);
    EXPECT_EQ(CountDispatches(a, sort, "Downsweep"), 4);
    EXPECT_EQ(CountDispatches(b, sort, "Downsweep"), 4);
    EXPECT_EQ(CountDispatches(b, Settings().Materials[0]->CalcDepthShader, "CalcDepth"), 1);
    const Matrix4x4 expected = second.WorldToCameraMatrix() * rendererObject->GetTransform().LocalToWorldMatrix();
    EXPECT_EQ(renderer.lastMatrixMv, expected) << "each camera sorts with its own model-view matrix";

    // The identity initialisation covers the whole order buffer, not just the sorted part.
    renderer.SorterResource()->SetInitialized(false);
    // With 10 of 100 splats remaining, a wrong count would show up as 10 in the first integer
    // parameter. Clearing the initialised flag makes InitPayload run again.
    renderer.remaining = 10;
    CommandBuffer c("c");
    sorter.DispatchSort(c, first);
    bool found = false;
    // Only the first integer parameter is looked at, as later ones belong to other settings; the
    // check after the loop makes sure there was one.
    for (const GpuCommand& cmd : c.Commands())
        if (auto* v = std::get_if<GpuCommands::SetComputeIntParam>(&cmd); v && !found) {
            EXPECT_EQ(v->value, 100) << "e_numKeys of InitPayload";
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(SorterTest, GatheringSkipsWhatCannotBeDrawnAndPreviewCameras) {
    auto asset = DepthLine(10);
    FakeRenderer drawable(asset, *rendererObject);
    FakeRenderer invalid(asset, *rendererObject);
    FakeRenderer inactive(asset, *rendererObject);
    FakeRenderer idle(asset, *rendererObject);
    invalid.valid = false;
    inactive.activeAndEnabled = false;
    idle.sortRequired = false;
    OrvexSorter& sorter = OrvexSorter::Instance();
    for (FakeRenderer* r : {&drawable, &invalid, &inactive, &idle, &drawable})
        sorter.RegisterOrvex(r);
    EXPECT_EQ(sorter.RegisteredOrvexs().size(), 4u) << "registering twice keeps one";

    Camera& game = MakeCamera("game", {0, 0, -10}, {0, 0, 0});
    Camera& preview = MakeCamera("preview", {0, 0, -10}, {0, 0, 0}, Camera::Kind::Preview);
    ASSERT_TRUE(sorter.GatherOrvexsForCamera(game));
    // Validity and activity decide who is gathered, while sortRequired counts only at dispatch.
    // The idle renderer is therefore in the list but computes no depth.
    EXPECT_EQ(sorter.ActiveOrvexs(), (std::vector<IOrvex*>{&drawable, &idle}));
    EXPECT_FALSE(sorter.GatherOrvexsForCamera(preview));
    EXPECT_EQ(sorter.ActiveOrvexs().size(), 2u) << "a preview camera leaves the list as it was";

    CommandBuffer cmd;
    // Still works on the list of the game camera, because the refused preview camera did not
    // replace it.
    sorter.DispatchSort(cmd, game);
    EXPECT_EQ(drawable.depthCalls, 1);
    EXPECT_EQ(idle.depthCalls, 0) << "not due for a sort";

    drawable.remaining = 0; // everything cut away
    CommandBuffer none;
    sorter.DispatchSort(none, game);
    EXPECT_TRUE(none.Empty());
}

TEST_F(SorterTest, PreCullRoadAttachesOneSharedBufferAndDetachesWithTheLastRenderer) {
    auto asset = DepthLine(10);
    auto renderer = std::make_unique<FakeRenderer>(asset, *rendererObject);
    OrvexSorter& sorter = OrvexSorter::Instance();
    sorter.RegisterOrvex(renderer.get());
    EXPECT_TRUE(sorter.SubscribedToPreCull());
    Camera& a = MakeCamera("a", {0, 0, -10}, {0, 0, 0});
    Camera& b = MakeCamera("b", {0, 0, 30}, {0, 0, 0});
    Camera& preview = MakeCamera("preview", {0, 0, -10}, {0, 0, 0}, Camera::Kind::Preview);
    CameraRenderLoop::RenderAll();

    CommandBuffer* shared = sorter.SharedCommandBuffer();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->Name(), "SortOrvexs");
    EXPECT_EQ(a.CommandBuffers(CameraEvent::BeforeForwardAlpha), (std::vector<CommandBuffer*>{shared}));
    EXPECT_EQ(b.CommandBuffers(CameraEvent::BeforeForwardAlpha), (std::vector<CommandBuffer*>{shared}));
    EXPECT_TRUE(preview.CommandBuffers(CameraEvent::BeforeForwardAlpha).empty());
    CameraRenderLoop::RenderAll();
    EXPECT_EQ(a.CommandBuffers(CameraEvent::BeforeForwardAlpha).size(), 1u) << "attached once";

    // A failed gathering clears what an attached camera would run.
    renderer->valid = false;
    // The buffer stays attached to the camera, so without clearing it the camera would repeat the
    // previous sort for a renderer that is no longer valid.
    CameraRenderLoop::Render(a);
    EXPECT_TRUE(shared->Empty());

    // One camera is destroyed while the buffer is attached, so detaching has to cope with cameras
    // that no longer exist.
    Object::DestroyImmediate(&b.GetSceneObject());
    sorter.UnregisterOrvex(renderer.get());
    EXPECT_EQ(sorter.SharedCommandBuffer(), nullptr);
    EXPECT_TRUE(a.CommandBuffers(CameraEvent::BeforeForwardAlpha).empty());
    EXPECT_FALSE(sorter.SubscribedToPreCull());
    EXPECT_TRUE(sorter.ActiveOrvexs().empty());
    sorter.UnregisterOrvex(renderer.get()); // not registered: nothing happens
}

TEST_F(SorterTest, WithARenderPipelineThePreCullEventIsNotUsed) {
    // Set before the renderer is registered, since registering is what subscribes the sorter to
    // the event.
    GraphicsSettings::SetRenderPipelineActive(true);
    auto asset = DepthLine(10);
    FakeRenderer renderer(asset, *rendererObject);
    OrvexSorter& sorter = OrvexSorter::Instance();
    sorter.RegisterOrvex(&renderer);
    EXPECT_FALSE(sorter.SubscribedToPreCull());
    Camera& camera = MakeCamera("camera", {0, 0, -10}, {0, 0, 0});
    CameraRenderLoop::Render(camera);
    EXPECT_EQ(sorter.SharedCommandBuffer(), nullptr);
    EXPECT_TRUE(camera.CommandBuffers(CameraEvent::BeforeForwardAlpha).empty());
    sorter.UnregisterOrvex(&renderer);
}

TEST_F(SorterTest, TheSettingsChangeHookHandsANewSortProgramOver) {
    OrvexSorter& sorter = OrvexSorter::Instance();
    ASSERT_TRUE(sorter.Valid());
    // Keeps a copy, as the settings' own program is replaced by an empty one and has to be
    // restored. OnValidate passes each change on to the sorter.
    const ComputeProgram program = Settings().ComputeShader;
    Settings().ComputeShader = ComputeProgram();
    Settings().OnValidate();
    EXPECT_FALSE(sorter.Valid()) << "no program: nothing is sorted";
    Settings().ComputeShader = program;
    Settings().OnValidate();
    EXPECT_TRUE(sorter.Valid());
}

TEST_F(SorterTest, NoSortProgramMeansNothingIsRecorded) {
    auto asset = DepthLine(10);
    FakeRenderer renderer(asset, *rendererObject);
    OrvexSorter& sorter = OrvexSorter::Instance();
    sorter.RegisterOrvex(&renderer);
    // An empty program goes straight to the sorter here, bypassing the settings, after the
    // renderer was registered. Rendering must then neither compute depths nor create the shared
    // buffer.
    sorter.InitSorter(ComputeProgram());
    EXPECT_FALSE(sorter.Valid());
    Camera& camera = MakeCamera("camera", {0, 0, -10}, {0, 0, 0});
    CameraRenderLoop::Render(camera);
    EXPECT_EQ(renderer.depthCalls, 0);
    EXPECT_EQ(sorter.SharedCommandBuffer(), nullptr);
    // Gives the program back, because the sorter instance is shared with whatever runs next.
    sorter.InitSorter(Settings().ComputeShader);
}

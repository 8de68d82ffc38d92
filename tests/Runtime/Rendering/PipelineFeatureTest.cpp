/*
 * Runs the sorting feature inside the engine's render pipeline and checks when it adds a pass and
 * which camera's view the sort uses. The fixture installs a pipeline holding the feature and fills
 * an asset with distinct depths along z. Each test registers a fake renderer, sends cameras
 * through the pipeline by hand, then looks at the executed pass names and at the order buffer.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/Pipeline/RenderPipeline.h"
#include "FakeRenderer.h"
#include "RenderingFixture.h"
#include "Runtime/Pipeline/OrvexPipelineFeature.h"

using namespace Engine;
using namespace Orvex;
using OrvexTest::FakeRenderer;

namespace {
class PipelineFeatureTest : public OrvexTest::RenderingFixture {
protected:
    PipelineFeatureTest() {
        Settings();
        feature = std::make_shared<OrvexPipelineFeature>();
        RenderPipeline::Install(RenderPipelineAsset{{feature}});
        rendererObject = SceneObject::Create("renderer");
        asset = MakeAsset(2000);
        // 7919 shares no factor with 2000, so the remainders visit each depth from 0 to 1999 once:
        // splat 0 gets 0, splat 1 gets 1919. This must happen before a FakeRenderer is built,
        // since its constructor uploads the positions.
        for (uint32_t i = 0; i < asset->SplatCount; ++i)
            asset->Positions[i] = {0, 0, float((i * 7919) % 2000)}; // distinct depths, shuffled
    }
    ~PipelineFeatureTest() override { RenderPipeline::Uninstall(); }

    Camera& MakeCamera(const char* name, Vector3 position, Camera::Kind kind = Camera::Kind::Game) {
        Ref<SceneObject> object = SceneObject::Create(name);
        object->GetTransform().SetPosition(position);
        // Aims at the middle of the depth range, so a camera at z = -10 looks along +z and one at
        // 3000 looks along -z.
        object->GetTransform().SetRotation(Quaternion::LookRotation(Vector3(0, 0, 1000) - position));
        Camera& camera = *object->AddComponent<Camera>();
        camera.CameraKind = kind;
        return camera;
    }

    // One camera through the pipeline's steps; returns the graph passes that ran.
    std::vector<std::string> RenderThroughPipeline(Camera& camera) {
        RenderPipeline& pipeline = *RenderPipeline::Active();
        // The steps build on each other: passes are collected for the camera begun last, and the
        // graph lists them only after they have run.
        pipeline.BeginCamera(camera, RenderTarget());
        pipeline.CollectPasses();
        pipeline.RunPasses(RenderPassEvent::BeforeRenderingTransparents);
        return pipeline.Graph().ExecutedPasses();
    }

    bool FarthestFirstHasLargestZ(const FakeRenderer& renderer) {
        const std::vector<uint32_t> order = renderer.Order();
        // Comparing the two ends is enough to tell the sort direction. Seen from z = -10 the
        // farthest splat has the largest z; seen from 3000 it has the smallest, and the result
        // turns false.
        return asset->Positions[order.front()].z > asset->Positions[order.back()].z;
    }

    std::shared_ptr<OrvexPipelineFeature> feature;
    Ref<SceneObject> rendererObject;
    Ref<OrvexAssetUncompressed> asset;
};
} // namespace

TEST_F(PipelineFeatureTest, EachCameraGetsASortPassWithItsOwnMatrices) {
    ASSERT_NE(feature->Pass(), nullptr);
    EXPECT_EQ(feature->Pass()->renderPassEvent, RenderPassEvent::BeforeRenderingTransparents);
    FakeRenderer renderer(asset, *rendererObject);
    OrvexSorter::Instance().RegisterOrvex(&renderer);
    EXPECT_FALSE(OrvexSorter::Instance().SubscribedToPreCull()) << "the sorter's own road stays off";

    Camera& front = MakeCamera("front", {0, 0, -10});
    Camera& behind = MakeCamera("behind", {0, 0, 3000});
    EXPECT_EQ(RenderThroughPipeline(front), (std::vector<std::string>{"SortOrvexs"}));
    EXPECT_TRUE(FarthestFirstHasLargestZ(renderer));
    EXPECT_EQ(RenderThroughPipeline(behind), (std::vector<std::string>{"SortOrvexs"}));
    // The same renderer and buffer now hold the reverse order, which shows that the second
    // camera's matrices were used and not those left from the first.
    EXPECT_FALSE(FarthestFirstHasLargestZ(renderer));
    EXPECT_EQ(OrvexSorter::Instance().SharedCommandBuffer(), nullptr);
}

TEST_F(PipelineFeatureTest, NoPassWithoutSomethingToSort) {
    FakeRenderer renderer(asset, *rendererObject);
    OrvexSorter::Instance().RegisterOrvex(&renderer);
    Camera& preview = MakeCamera("preview", {0, 0, -10}, Camera::Kind::Preview);
    EXPECT_TRUE(RenderThroughPipeline(preview).empty());

    Camera& game = MakeCamera("game", {0, 0, -10});
    renderer.valid = false;
    EXPECT_TRUE(RenderThroughPipeline(game).empty());
    EXPECT_FALSE(feature->HasOrvexs());

    renderer.valid = true;
    // An empty program leaves the sorter unable to sort. Restoring the real one brings the pass
    // back with the same camera and renderer, so the program was the only thing missing.
    OrvexSorter::Instance().InitSorter(ComputeProgram());
    EXPECT_TRUE(RenderThroughPipeline(game).empty());
    OrvexSorter::Instance().InitSorter(Settings().ComputeShader);
    EXPECT_EQ(RenderThroughPipeline(game).size(), 1u);

    RenderPipeline::Active()->RecreateFeatures();
    EXPECT_NE(feature->Pass(), nullptr) << "re-created with a new pass";
}

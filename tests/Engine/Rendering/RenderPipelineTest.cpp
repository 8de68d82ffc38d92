/*
 * Drives the camera render loop with and without an installed render pipeline and checks who gets
 * to issue commands. A logging feature is handed to the pipeline, which calls it for each camera;
 * its pass then writes a GPU counter and samples the target, so the log, the counter and the pixel
 * together show what ran and in what order. The installed pipeline is global state, so the fixture
 * removes it after each test. A separate test exercises the render graph alone, checking that one
 * pass must be closed before another is added or the graph is executed.
 */
#include "DrawFixture.h"

#include <string>
#include <vector>

#include "Engine/Gpu/CommandBuffer.h"
#include "Engine/Gpu/GraphicsBuffer.h"
#include "Engine/Rendering/GraphicsSettings.h"
#include "Engine/Rendering/Pipeline/RenderPipeline.h"

using namespace Engine;
using EngineTest::Pixel;

namespace {

std::string NameOf(const Camera& camera) { return camera.GetSceneObject().Name(); }

// A feature that logs what the pipeline calls, enqueues one pass per camera and, inside it,
// records a counter write and reads the camera's target as it is before the draws.
class LoggingFeature : public ScriptableRendererFeature {
public:
    struct PassData {
        // Filled while recording and read when the graph executes, so the frame data it points to
        // has to live until then.
        CameraFrameData* cameraData = nullptr;
    };

    // Keeps a reference to the feature that owns it, so it reads the feature's switches and values
    // at the moment it runs, not as they were in Create().
    class Pass : public ScriptableRenderPass {
    public:
        explicit Pass(LoggingFeature& feature) : m_feature(feature) {}
        void RecordRenderGraph(RenderGraph& graph, ContextContainer& frameData) override {
            PassData* data = nullptr;
            auto builder = graph.AddUnsafePass<PassData>("LoggedPass", data);
            data->cameraData = &frameData.Get<CameraFrameData>();
            // The pass declares no resources to the builder, so with culling allowed the graph has
            // no reason to keep it.
            builder.AllowPassCulling(m_feature.allowCulling);
            // The lambda captures this and runs after recording has returned, so the pass object
            // must stay alive until the graph has executed.
            builder.SetRenderFunc([this](PassData& d, UnsafeGraphContext& context) {
                m_feature.log.push_back("render " + NameOf(*d.cameraData->camera));
                CommandBuffer& cmd = CommandBufferHelpers::GetNativeCommandBuffer(context.cmd);
                cmd.SetBufferCounterValue(m_feature.counter, m_feature.counterValue);
                const auto pixels = static_cast<const RenderTexture&>(d.cameraData->target).ReadPixels();
                // Row 24, column 32 of an image 64 pixels wide with four bytes a pixel: (24 * 64 +
                // 32) * 4 = 6272 is the index of the red byte.
                m_feature.centreBeforeDraws = {pixels[(24 * 64 + 32) * 4], pixels[(24 * 64 + 32) * 4 + 1],
                                               pixels[(24 * 64 + 32) * 4 + 2], pixels[(24 * 64 + 32) * 4 + 3]};
            });
            m_feature.log.push_back("record " + NameOf(*data->cameraData->camera));
        }

    private:
        LoggingFeature& m_feature;
    };

    void Create() override {
        log.push_back("create");
        pass = std::make_unique<Pass>(*this);
        pass->renderPassEvent = RenderPassEvent::BeforeRenderingTransparents;
    }
    void OnCameraPreCull(ScriptableRenderer&, const CameraFrameData& cameraData) override {
        log.push_back("pre-cull " + NameOf(*cameraData.camera));
    }
    void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) override {
        log.push_back("add passes " + NameOf(*renderingData.cameraData->camera));
        // The renderer is lent a raw pointer; the feature keeps ownership until Dispose().
        if (enqueue)
            renderer.EnqueuePass(pass.get());
    }
    void Dispose() override {
        log.push_back("dispose");
        pass.reset();
    }

    std::vector<std::string> log;
    std::unique_ptr<Pass> pass;
    bool enqueue = true;
    // Off by default, because the counter write is an effect the graph cannot see.
    bool allowCulling = false;
    GraphicsBuffer counter{GraphicsBuffer::Target::Counter, 1, 4, "counter"};
    // Read when the pass executes, so a test can change it after the pipeline is installed.
    uint32_t counterValue = 0;
    // Overwritten by each camera's pass, so after RenderAll() it holds what the last camera saw.
    Pixel centreBeforeDraws;
};

class RenderPipelineTest : public EngineTest::DrawFixture {
protected:
    // The pipeline goes first, since its feature still uses the counter. A test may already have
    // uninstalled it, so a second Uninstall() has to be harmless.
    ~RenderPipelineTest() override {
        RenderPipeline::Uninstall();
        feature->counter.Dispose();
    }
    std::shared_ptr<LoggingFeature> feature = std::make_shared<LoggingFeature>();
};

TEST_F(RenderPipelineTest, FeatureIsCalledPerCameraAndItsPassRunsBeforeTheDraws) {
    // Shares the first camera's target, so the second pass can observe what the first camera drew.
    Camera* second = MakeCamera("second", target);
    int preCullEvents = 0;
    const int token = Camera::OnPreCull().AddListener([&](Camera&) { ++preCullEvents; });
    CommandBuffer attached("attached");
    // A value different from the pass's 7 tells which of the two command sources wrote the counter
    // last.
    attached.SetBufferCounterValue(feature->counter, 99);
    camera->AddCommandBuffer(CameraEvent::BeforeForwardAlpha, &attached);

    RenderPipeline::Install(RenderPipelineAsset{{feature}});
    EXPECT_TRUE(GraphicsSettings::RenderPipelineActive());
    Submit(ColorMaterial({1, 0, 0, 1}), {0, 0, 10}, 20.0f);
    feature->counterValue = 7;
    CameraRenderLoop::RenderAll();

    // One "create" serves both cameras, and the first camera is finished before the second one's
    // pre-cull begins.
    EXPECT_EQ(feature->log, (std::vector<std::string>{"create", "pre-cull camera", "add passes camera", "record camera",
                                                      "render camera", "pre-cull second", "add passes second",
                                                      "record second", "render second"}));
    EXPECT_EQ(feature->counter.GetCounterValue(), 7u) << "the pass's commands ran; the camera's own did not";
    EXPECT_EQ(feature->centreBeforeDraws, (Pixel{255, 0, 0, 255})) << "the second camera's pass saw the first's draw";
    EXPECT_EQ(Centre(target.ReadPixels()), (Pixel{255, 0, 0, 255}));
    // With the pipeline installed, the feature's own pre-cull callback is called in place of the
    // global camera event.
    EXPECT_EQ(preCullEvents, 0);

    RenderPipeline::Uninstall();
    // The fixture's shared pointer keeps the feature alive after the pipeline lets go of it, so
    // its log can still be read.
    EXPECT_EQ(feature->log.back(), "dispose");
    EXPECT_FALSE(GraphicsSettings::RenderPipelineActive());
    CameraRenderLoop::Render(*camera);
    EXPECT_EQ(preCullEvents, 1) << "without the pipeline the camera's own road runs";
    EXPECT_EQ(feature->counter.GetCounterValue(), 99u);
    // The listener refers to a local variable and the camera to a local command buffer, so both
    // are detached before the test returns.
    Camera::OnPreCull().RemoveListener(token);
    camera->RemoveCommandBuffer(CameraEvent::BeforeForwardAlpha, &attached);
    (void)second;
}

TEST_F(RenderPipelineTest, PassesThatAreNotEnqueuedOrMayBeCulledDoNotRun) {
    struct Case { const char* name; bool enqueue; bool allowCulling; bool runs; };
    const Case cases[] = {{"enqueued, culling forbidden", true, false, true},
                          {"enqueued, culling allowed", true, true, false},
                          {"not enqueued", false, false, false}};
    RenderPipeline::Install(RenderPipelineAsset{{feature}});
    for (const Case& c : cases) {
        feature->enqueue = c.enqueue;
        feature->allowCulling = c.allowCulling;
        // Without the reset, a pass that is skipped would still show the 5 left by the case before
        // it.
        feature->counter.SetCounterValue(0);
        feature->counterValue = 5;
        CameraRenderLoop::Render(*camera);
        EXPECT_EQ(feature->counter.GetCounterValue(), c.runs ? 5u : 0u) << c.name;
        // The list describes the latest execution only: it holds one pass after the first case and
        // none after the next two.
        const auto& executed = RenderPipeline::Active()->Graph().ExecutedPasses();
        EXPECT_EQ(executed.size(), c.runs ? 1u : 0u) << c.name;
    }

    // Re-creating the features disposes and creates them again.
    feature->log.clear();
    RenderPipeline::Active()->RecreateFeatures();
    EXPECT_EQ(feature->log, (std::vector<std::string>{"dispose", "create"}));
}

TEST(RenderGraphTest, BuilderClosesThePassAlsoWhenRecordingFails) {
    struct Data { int value = 0; };
    RenderGraph graph;
    try {
        Data* data = nullptr;
        // The exception destroys this builder during unwinding, and that has to close the pass;
        // otherwise the graph would refuse the next AddUnsafePass().
        auto builder = graph.AddUnsafePass<Data>("failing", data);
        builder.AllowPassCulling(false);
        throw std::runtime_error("recording failed");
    } catch (const std::runtime_error&) {
    }
    ASSERT_EQ(graph.Passes().size(), 1u);
    EXPECT_EQ(graph.Passes()[0].name, "failing");

    Data* data = nullptr;
    auto open = graph.AddUnsafePass<Data>("open", data);
    // While a builder is open the graph accepts neither another pass nor execution.
    EXPECT_THROW(graph.AddUnsafePass<Data>("second", data), std::logic_error);
    EXPECT_THROW(graph.Execute(), std::logic_error);
    open.Dispose();
    // A closed builder rejects changes, so "open" keeps the default that lets it be culled.
    EXPECT_THROW(open.AllowPassCulling(false), std::logic_error);
    graph.Execute();
    // "failing" forbade culling before the throw, so it counts as executed even without a render
    // function, while "open" is culled.
    EXPECT_EQ(graph.ExecutedPasses(), (std::vector<std::string>{"failing"}));
    // Executing also empties the list of recorded passes.
    EXPECT_TRUE(graph.Passes().empty());
}

} // namespace

#pragma once

namespace Engine {

class ContextContainer;
class RenderGraph;

// Points of a camera's render at which the pipeline runs enqueued passes.
enum class RenderPassEvent {
    BeforeRenderingTransparents = 450,
    AfterRenderingTransparents = 500,
};

// A pass a renderer feature enqueues for a camera; the pipeline has it record itself into
// the camera's render graph at its event.
class ScriptableRenderPass {
public:
    virtual ~ScriptableRenderPass() = default;

    RenderPassEvent renderPassEvent = RenderPassEvent::BeforeRenderingTransparents;

    virtual void RecordRenderGraph(RenderGraph& renderGraph, ContextContainer& frameData) = 0;
};

} // namespace Engine

#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Gpu/CommandBuffer.h"

namespace Engine {

// The command buffer an unsafe pass records into, as the render function sees it.
class UnsafeCommandBuffer {
public:
    explicit UnsafeCommandBuffer(CommandBuffer& native) : m_native(&native) {}
    CommandBuffer& Native() const { return *m_native; }

private:
    CommandBuffer* m_native;
};

struct UnsafeGraphContext {
    UnsafeCommandBuffer cmd;
};

class CommandBufferHelpers {
public:
    static CommandBuffer& GetNativeCommandBuffer(const UnsafeCommandBuffer& cmd) { return cmd.Native(); }
};

// A minimal render graph of one camera: passes of the unsafe kind, each a named render
// function that records into a command buffer, run in the order they were added. A pass
// whose culling is allowed is culled, as it declares no resource the camera's result needs;
// passes that forbid culling always run.
class RenderGraph {
public:
    template <class PassData>
    class UnsafePassBuilder;

    // Starts a pass; the graph makes its data. The pass is added when its builder is closed
    // (Dispose or destruction), also when an error unwinds past the builder.
    template <class PassData>
    UnsafePassBuilder<PassData> AddUnsafePass(const std::string& passName, PassData*& passData);

    // Runs every recorded pass that is not culled: its render function records into a
    // command buffer named after the pass, which is then executed. Forgets the passes.
    void Execute();
    // Forgets the recorded passes without running them.
    void Clear() { m_passes.clear(); }

    struct RecordedPass {
        std::string name;
        bool allowCulling = true;
        std::shared_ptr<void> data;
        std::function<void(UnsafeGraphContext&)> render;
    };
    const std::vector<RecordedPass>& Passes() const { return m_passes; }
    // Names of the passes the last Execute ran, in order.
    const std::vector<std::string>& ExecutedPasses() const { return m_executed; }

private:
    void Close(RecordedPass pass) {
        m_open = false;
        m_passes.push_back(std::move(pass));
    }
    void Open(const std::string& name);

    std::vector<RecordedPass> m_passes;
    std::vector<std::string> m_executed;
    CommandBuffer m_commands;
    bool m_open = false;
};

template <class PassData>
class RenderGraph::UnsafePassBuilder {
public:
    UnsafePassBuilder(const UnsafePassBuilder&) = delete;
    UnsafePassBuilder& operator=(const UnsafePassBuilder&) = delete;
    UnsafePassBuilder(UnsafePassBuilder&& other) noexcept
        : m_graph(std::exchange(other.m_graph, nullptr)), m_pass(std::move(other.m_pass)), m_data(other.m_data) {}
    ~UnsafePassBuilder() { Dispose(); }

    void AllowPassCulling(bool allow) { Pass("AllowPassCulling").allowCulling = allow; }
    void SetRenderFunc(std::function<void(PassData&, UnsafeGraphContext&)> render) {
        PassData* data = m_data;
        Pass("SetRenderFunc").render = [data, render = std::move(render)](UnsafeGraphContext& context) {
            if (render)
                render(*data, context);
        };
    }
    // Completes the pass's recording; later calls do nothing.
    void Dispose() {
        if (m_graph)
            std::exchange(m_graph, nullptr)->Close(std::move(m_pass));
    }

private:
    friend class RenderGraph;
    UnsafePassBuilder(RenderGraph& graph, std::string name) : m_graph(&graph) {
        auto data = std::make_shared<PassData>();
        m_data = data.get();
        m_pass.name = std::move(name);
        m_pass.data = std::move(data);
    }
    RecordedPass& Pass(const char* method) {
        if (!m_graph)
            throw std::logic_error(std::string("RenderGraph::UnsafePassBuilder::") + method + "(): pass '" +
                                   m_pass.name + "' is already closed");
        return m_pass;
    }

    RenderGraph* m_graph;
    RecordedPass m_pass;
    PassData* m_data = nullptr;
};

template <class PassData>
RenderGraph::UnsafePassBuilder<PassData> RenderGraph::AddUnsafePass(const std::string& passName, PassData*& passData) {
    Open(passName);
    UnsafePassBuilder<PassData> builder(*this, passName);
    passData = builder.m_data;
    return builder;
}

} // namespace Engine

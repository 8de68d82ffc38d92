/*
 * Keeps a list of recorded passes and runs it once. Open marks a pass as being recorded until its
 * builder closes it, and Execute refuses to start before then; one command buffer is reused from
 * pass to pass.
 */
#include "Engine/Rendering/Pipeline/RenderGraph.h"

#include "Engine/Gpu/Graphics.h"

namespace Engine {

void RenderGraph::Open(const std::string& name) {
    if (m_open)
        throw std::logic_error("RenderGraph::AddUnsafePass(): pass '" + name +
                               "' is added while another pass is still being recorded");
    m_open = true;
}

void RenderGraph::Execute() {
    if (m_open)
        throw std::logic_error("RenderGraph::Execute(): a pass is still being recorded");
    std::vector<RecordedPass> passes;
    // Taking the list first means a pass added by a render function stays queued for a later
    // Execute.
    passes.swap(m_passes);
    m_executed.clear();
    for (RecordedPass& pass : passes) {
        if (pass.allowCulling)
            continue;
        m_commands.Clear();
        m_commands.SetName(pass.name);
        UnsafeGraphContext context{UnsafeCommandBuffer(m_commands)};
        if (pass.render)
            pass.render(context);
        m_executed.push_back(pass.name);
        if (!m_commands.Empty())
            Graphics::ExecuteCommandBuffer(m_commands);
    }
    m_commands.Clear();
}

} // namespace Engine

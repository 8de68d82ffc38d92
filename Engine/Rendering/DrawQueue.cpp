/*
 * Checks a submitted draw and appends it to the queue the cameras read; a bad argument throws
 * before anything is queued.
 */
#include "Engine/Rendering/DrawQueue.h"

#include <stdexcept>

namespace Engine {

void DrawQueue::RenderMeshInstanced(const RenderParams& params, const Ref<Mesh>& mesh, int submeshIndex,
                                    int instanceCount) {
    if (!params.material)
        throw std::invalid_argument("DrawQueue::RenderMeshInstanced(): no material");
    if (!mesh)
        throw std::invalid_argument("DrawQueue::RenderMeshInstanced(): no mesh");
    if (submeshIndex != 0)
        throw std::out_of_range("DrawQueue::RenderMeshInstanced(): meshes have one submesh");
    // Zero or fewer instances is not an error, just nothing to draw.
    if (instanceCount <= 0)
        return;
    s_pending.push_back(DrawCall{params, mesh, submeshIndex, instanceCount});
}

} // namespace Engine

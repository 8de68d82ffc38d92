#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/Ref.h"
#include "Engine/Math/Bounds.h"
#include "Engine/Rendering/Material.h"
#include "Engine/Rendering/MaterialPropertyBlock.h"
#include "Engine/Rendering/Mesh.h"

namespace Engine {

class Camera;

// What one instanced draw is drawn with.
struct RenderParams {
    explicit RenderParams(Ref<Material> mat) : material(std::move(mat)) {}

    Ref<Material> material;
    Camera* camera = nullptr;  // none: every camera of the frame draws it
    Bounds worldBounds;        // for culling
    MaterialPropertyBlock matProps; // copied at submission
    int layer = 0;
};

// One submitted instanced draw of a mesh.
struct DrawCall {
    RenderParams params;
    Ref<Mesh> mesh;
    int submeshIndex = 0;
    int instanceCount = 0;
};

// Draws submitted during a frame's per-frame steps; each camera of the frame draws those it
// sees among its transparent objects, in render-queue order, after its before-transparent
// command buffers. The queue is emptied at the end of the frame.
class DrawQueue {
public:
    static void RenderMeshInstanced(const RenderParams& params, const Ref<Mesh>& mesh, int submeshIndex,
                                    int instanceCount);
    static const std::vector<DrawCall>& Pending() { return s_pending; }
    static void Clear() { s_pending.clear(); }

private:
    static inline std::vector<DrawCall> s_pending;
};

} // namespace Engine

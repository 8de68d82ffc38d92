#pragma once

namespace Engine {

class Camera;
class World;

// Renders the frame's cameras one at a time, in camera order: a camera's pre-cull, culling,
// the command buffers attached before its transparent objects and its draws all come
// before the next camera's pre-cull.
class CameraRenderLoop {
public:
    // Adds the loop to the world's frame, after the per-frame steps; returns the hook token.
    static int Install(World& world);
    static void RenderAll();
    static void Render(Camera& camera);
};

} // namespace Engine

#pragma once

#include <cstddef>
#include <cstdint>

namespace Engine {

class Camera;
class RenderTarget;

// Draws the world-space UI into a camera's target, over what the target holds (the camera
// render loop calls it after the camera's transparent draws): the root canvases far to near
// (by the view depth of each canvas object's origin), each as one instanced draw of its
// quads, then the overlay's lines and dots as one more, all in one submission. Quads are
// built afresh in every call into lists and buffers kept from call to call, so a steady frame
// allocates nothing; textures and glyph atlases are uploaded only when new or changed.
class UIRenderer {
public:
    static void Render(Camera& camera, const RenderTarget& target);

    // What the last Render did.
    struct Stats {
        size_t canvases = 0;
        size_t draws = 0;
        size_t quads = 0;
        uint64_t uploadedTextureWords = 0;
    };
    static const Stats& LastStats();

    // Frees the GPU buffers now (they are made again when needed).
    static void Release();
};

} // namespace Engine

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Engine/Math/Matrix4x4.h"
#include "Engine/Rendering/UI/GlyphAtlas.h"
#include "Engine/Rendering/UI/TextLayout.h"
#include "Engine/Rendering/UI/UIQuadBatch.h"
#include "Engine/UI/CanvasLayout.h"

namespace Engine {

class Canvas;
class FontFace;
class InputField;
class TexturePool;
class Texture2D;

// Turns a canvas's shown objects into quads, in hierarchy order. Per object, in this order:
// its background (an Image, tinted by an enabled selectable beside it; or else the
// selectable's own colour), a raw image (its texture fitted at its aspect ratio, or its colour
// alone), a text label (wrapped and clipped to the rectangle; one whose rectangle has no area
// stands unwrapped at that point by its alignment), an input field's selection,
// text or placeholder, and caret. Disabled components add nothing.
//
// Glyphs come from atlases of the UI font at the pixel size they appear at in the view (one
// atlas per size, each glyph rasterised once); their quads name pool slots, which the caller
// turns into texel positions after committing the pool.
class CanvasBatcher {
public:
    // What the camera sees: pixels per metre at one metre's depth, the world-to-view matrix
    // (view looks down -z) and the real time for fades and the caret's blink.
    struct View {
        Matrix4x4 worldToView = Matrix4x4::Identity();
        float pixelsPerMetreAtUnitDepth = 1;
        double now = 0;
    };

    explicit CanvasBatcher(TexturePool& pool) : m_pool(pool) {}

    void AddCanvas(Canvas& canvas, const View& view, UIQuadBatch& out);
    // Hands every atlas used since the last call to the pool in its final state; call once
    // all canvases of a pass are added, before committing the pool.
    void FinishPass();

    // Atlas pixel sizes stay in this range (a far label is drawn from the smallest).
    static constexpr int kMinPixelSize = 4, kMaxPixelSize = 160;

    // Where the caret goes for a click at a point of the field's own rectangle space.
    static int CaretIndexAt(InputField& field, const UIRect& rect, Vector2 localPoint);

private:
    struct Atlas {
        std::unique_ptr<GlyphAtlas> atlas;
        uint32_t slot = 0;
        bool used = false;
        uint64_t lastPass = 0;
    };
    // An atlas no pass used for this many passes is let go (a label seen from afar for a
    // moment leaves no atlas behind for good).
    static constexpr uint64_t kAtlasIdlePasses = 600;
    void AddObject(const UIRect& rect, const View& view, UIQuadBatch& out);
    void AddTexture(const UIRect& rect, const Texture2D& texture, bool keepAspect, Color color, UIQuadBatch& out);
    // The laid-out glyphs, shifted by `shiftX`, clipped to [clipMin, clipMin + clipSize].
    void AddGlyphs(const UIRect& rect, const View& view, Color color, float shiftX, Vector2 clipMin, Vector2 clipSize,
                   UIQuadBatch& out);
    void AddInputField(const UIRect& rect, InputField& field, const View& view, UIQuadBatch& out);
    Atlas& AtlasFor(const UIRect& rect, const View& view, float fontSize);
    // The UI font, or none (logged once per font setting) when it cannot be loaded.
    const FontFace* Font();

    TexturePool& m_pool;
    std::vector<UIRect> m_rects;
    TextLayout m_layout;
    std::map<int, Atlas> m_atlases;  // by pixel size
    uint64_t m_pass = 0;
    uint64_t m_fontGeneration = 0;  // of the font the atlases were made from
    bool m_fontFailed = false;
};

} // namespace Engine

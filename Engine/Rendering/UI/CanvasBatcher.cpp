/*
 * Walks a canvas's shown rectangles and appends coloured, textured and glyph quads to one batch,
 * back to front in the order they are added. Images and glyph atlases are registered with the
 * texture pool as they are met, and the quads carry the slots it returns. Text goes through a
 * single layout member that is refilled before each use, so glyphs, selection and caret must be
 * emitted before the next layout call. AddCanvas may run several times in a pass; FinishPass then
 * closes it by handing over the atlases and dropping idle ones.
 */
#include "Engine/Rendering/UI/CanvasBatcher.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "Engine/Log/Log.h"
#include "Engine/Rendering/UI/FontFace.h"
#include "Engine/Rendering/UI/TexturePool.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/RawImage.h"
#include "Engine/UI/Selectable.h"
#include "Engine/UI/Text.h"

namespace Engine {

namespace {

constexpr uint64_t kAtlasKey = uint64_t(1) << 40;  // above every instance identifier

// The first enabled match in component order, so a disabled component does not hide an enabled one
// after it.
template <typename T>
T* Enabled(const SceneObject& object) {
    for (Component* c : object.Components())
        if (auto* t = dynamic_cast<T*>(c); t && !c->IsDestroyed() && c->Enabled())
            return t;
    return nullptr;
}

// Pixels one unit of the rectangle's space covers in the view, along its x axis.
float PixelsPerUnit(const UIRect& rect, const CanvasBatcher::View& view) {
    // A direction is transformed without translation, so its length is the metres per unit. With
    // 0.001 metres per unit, 1000 pixels per metre at unit depth and a depth of 2, the result is
    // 0.5 pixels per unit.
    const float metres = rect.localToWorld.MultiplyVector({1, 0, 0}).Magnitude();
    const Vector3 centre = rect.WorldPoint(rect.min + rect.size * 0.5f);
    // The view looks down -z, hence the negation. The floor keeps the divisor positive for a
    // rectangle at or behind the camera.
    const float depth = std::max(-view.worldToView.MultiplyPoint3x4(centre).z, 0.05f);
    return metres * view.pixelsPerMetreAtUnitDepth / depth;
}

// Shared by drawing and CaretIndexAt, so a click is measured against the same layout that is on
// screen.
TextLayout::Settings FieldSettings(const InputField& field, const UIRect& rect) {
    const InputFieldStyle& style = field.Style();
    TextLayout::Settings s;
    s.fontSize = style.fontSize;
    s.alignment = TextAlignment::Left;
    s.wrap = false;
    s.min = {rect.min.x + style.padding, rect.min.y};
    s.size = {std::max(rect.size.x - 2 * style.padding, 0.0f), rect.size.y};
    return s;
}

// How far the field's text is pushed left so that the caret stays inside it.
float FieldScroll(const InputField& field, const TextLayout& layout, const TextLayout::Settings& s) {
    // With a padded area from x 10 to 110, a caret at 130 gives 20 and a caret at 90 gives 0. The
    // layout must already hold the field's text laid out with these settings.
    return std::max(0.0f, layout.CaretPoint(field.CaretPosition()).x - (s.min.x + s.size.x));
}

} // namespace

const FontFace* CanvasBatcher::Font() {
    if (m_fontGeneration != FontFace::DefaultGeneration()) {
        // Another font: the atlases hold glyphs of the old one, which is gone.
        m_atlases.clear();
        m_fontGeneration = FontFace::DefaultGeneration();
        m_fontFailed = false;
    }
    // A failure is remembered until the font generation changes, so loading is not retried, nor
    // the error logged, for every label.
    if (m_fontFailed)
        return nullptr;
    try {
        return &FontFace::Default();
    } catch (const std::exception& e) {
        m_fontFailed = true;
        Log::Error(std::string("UI text is not drawn: ") + e.what());
        return nullptr;
    }
}

void CanvasBatcher::AddCanvas(Canvas& canvas, const View& view, UIQuadBatch& out) {
    m_rects.clear();
    // Rectangles are appended, so the list is emptied first; keeping it as a member reuses its
    // storage.
    CanvasLayout::AppendShownRects(canvas, m_rects);
    for (const UIRect& rect : m_rects)
        AddObject(rect, view, out);
}

void CanvasBatcher::FinishPass() {
    ++m_pass;
    for (auto& [size, entry] : m_atlases) {
        if (!entry.used)
            continue;
        const GlyphAtlas& a = *entry.atlas;
        // Same key as in AtlasFor, now with the glyphs added since then.
        m_pool.Use(kAtlasKey + uint64_t(size), a.Version(), TexturePool::Kind::Coverage, a.Width(), a.Height(),
                   a.Coverage().data());
        entry.used = false;
        entry.lastPass = m_pass;
    }
    // Runs after the loop has stamped the used atlases, so one made in this pass, whose lastPass
    // was still 0, is kept. An atlas last used in pass 10 survives pass 610 and goes in pass 611.
    std::erase_if(m_atlases, [&](const auto& item) { return m_pass - item.second.lastPass > kAtlasIdlePasses; });
}

// Callers must have got a font from Font() first, as its result is dereferenced here. A font size
// of 14 at 1.5 pixels per unit picks the 21 pixel atlas, shared by all text that rounds to it.
CanvasBatcher::Atlas& CanvasBatcher::AtlasFor(const UIRect& rect, const View& view, float fontSize) {
    const int pixels = std::clamp(int(std::lround(fontSize * PixelsPerUnit(rect, view))), kMinPixelSize, kMaxPixelSize);
    const FontFace& font = *Font();  // before looking the atlas up: a new font clears them
    Atlas& entry = m_atlases[pixels];
    if (!entry.atlas)
        entry.atlas = std::make_unique<GlyphAtlas>(font, pixels);
    if (!entry.used) {
        // Its slot now; its final size and texels once the pass is done (FinishPass).
        const GlyphAtlas& a = *entry.atlas;
        entry.slot = m_pool.Use(kAtlasKey + uint64_t(pixels), a.Version(), TexturePool::Kind::Coverage, a.Width(),
                                a.Height(), a.Coverage().data());
        entry.used = true;
    }
    return entry;
}

void CanvasBatcher::AddObject(const UIRect& rect, const View& view, UIQuadBatch& out) {
    const SceneObject& object = *rect.object;
    Selectable* selectable = Enabled<Selectable>(object);
    // White leaves the image's colour unchanged when there is no selectable.
    const Color tint = selectable ? selectable->DisplayedColor(view.now) : Color::White();
    if (const Image* image = Enabled<Image>(object)) {
        if (const Texture2D* texture = image->texture.Get())
            AddTexture(rect, *texture, image->preserveAspect, image->color * tint, out);
        else
            out.AddSolid(rect.localToWorld, rect.min, rect.size, image->color * tint);
    } else if (selectable) {
        out.AddSolid(rect.localToWorld, rect.min, rect.size, tint);
    }
    if (const RawImage* raw = Enabled<RawImage>(object)) {
        if (const Texture2D* texture = raw->GetTexture())
            AddTexture(rect, *texture, true, raw->GetColor(), out);
        else
            out.AddSolid(rect.localToWorld, rect.min, rect.size, raw->GetColor());
    }
    if (const Text* text = Enabled<Text>(object); text && !text->GetText().empty()) {
        if (const FontFace* font = Font()) {
            // A label without area (a key's corner label is one) is not wrapped or clipped:
            // its text stands at the point by its alignment.
            const bool area = rect.size.x > 0 && rect.size.y > 0;
            m_layout.LayoutUtf8(*font, text->GetText(), {text->FontSize(), text->Alignment(), area, rect.min, rect.size});
            // Without area the clip runs from -1e30 to 1e30 on both axes, as clipping to an empty
            // rectangle would leave nothing of the text.
            const Vector2 clipMin = area ? rect.min : Vector2(-1e30f, -1e30f);
            const Vector2 clipSize = area ? rect.size : Vector2(2e30f, 2e30f);
            AddGlyphs(rect, view, text->GetColor(), 0, clipMin, clipSize, out);
        }
    }
    if (InputField* field = Enabled<InputField>(object))
        AddInputField(rect, *field, view, out);
}

void CanvasBatcher::AddTexture(const UIRect& rect, const Texture2D& texture, bool keepAspect, Color color,
                               UIQuadBatch& out) {
    const int w = texture.Width(), h = texture.Height();
    Vector2 min = rect.min, size = rect.size;
    if (keepAspect && size.x > 0 && size.y > 0) {
        // The smaller ratio fits both sides: a 200 x 100 texture in a 100 x 100 rectangle is
        // scaled by 0.5 to 100 x 50 and moved up 25 to stay centred.
        const float scale = std::min(size.x / float(w), size.y / float(h));
        const Vector2 fitted{float(w) * scale, float(h) * scale};
        min = min + (size - fitted) * 0.5f;
        size = fitted;
    }
    // The cast to 32 bits comes first so that a negative identifier is not sign-extended: -1
    // becomes 4294967295, still below kAtlasKey.
    const uint32_t slot = m_pool.Use(uint64_t(uint32_t(texture.GetInstanceID())), texture.Version(),
                                     TexturePool::Kind::Rgba, w, h, texture.Pixels().data());
    // Rows run from the top: the rectangle's bottom edge shows the last row.
    out.AddTextured(rect.localToWorld, min, size, {0, float(h)}, {float(w), 0}, color, {UIQuadKind::Rgba, slot, w, h});
}

// Draws whatever m_layout holds, so the caller lays out its text just before.
void CanvasBatcher::AddGlyphs(const UIRect& rect, const View& view, Color color, float shiftX, Vector2 clipMin,
                              Vector2 clipSize, UIQuadBatch& out) {
    const float size = m_layout.FontSize();
    Atlas& entry = AtlasFor(rect, view, size);
    GlyphAtlas& atlas = *entry.atlas;
    // Also absorbs the rounding and clamping of the atlas size, so text keeps its laid-out size
    // whichever atlas serves it.
    const float k = size / float(atlas.PixelSize());  // units per atlas texel
    for (const TextLayout::Glyph& g : m_layout.Glyphs()) {
        const float x = g.x - shiftX;
        if (g.Missing()) {
            // A box where the glyph would be: four strokes at least a pixel thick.
            const float t = std::max(size * 0.07f, k);
            const Vector2 boxMin{x + g.advance * 0.1f, g.baseline};
            const Vector2 box{g.advance * 0.8f, size * 0.7f};
            const Vector2 strokes[4][2] = {{boxMin, {box.x, t}},
                                           {{boxMin.x, boxMin.y + box.y - t}, {box.x, t}},
                                           {boxMin, {t, box.y}},
                                           {{boxMin.x + box.x - t, boxMin.y}, {t, box.y}}};
            for (const auto& s : strokes)
                out.AddClipped(rect.localToWorld, s[0], s[1], {}, {}, color, {}, clipMin, clipSize);
            continue;
        }
        const GlyphAtlas::Glyph& a = atlas.Get(g.glyph);
        // A glyph without pixels needs no quad; the positions of the others come from the layout.
        if (a.w == 0)
            continue;
        // The glyph's top counts downwards from the baseline while the rectangle's y runs up. A
        // top of -10 and a height of 12 put the lower edge 2 texels below the baseline.
        const Vector2 min{x + float(a.left) * k, g.baseline - float(a.top + a.h) * k};
        out.AddClipped(rect.localToWorld, min, {float(a.w) * k, float(a.h) * k}, {float(a.x), float(a.y + a.h)},
                       {float(a.x + a.w), float(a.y)}, color,
                       {UIQuadKind::Coverage, entry.slot, atlas.Width(), atlas.Height()}, clipMin, clipSize);
    }
}

void CanvasBatcher::AddInputField(const UIRect& rect, InputField& field, const View& view, UIQuadBatch& out) {
    // Without a font the selection and caret are left out too, as both are placed by font metrics.
    const FontFace* font = Font();
    if (!font)
        return;
    const InputFieldStyle& style = field.Style();
    const TextLayout::Settings s = FieldSettings(field, rect);
    float shift = 0;
    if (field.Text().empty()) {
        if (!field.Placeholder().empty()) {
            m_layout.LayoutUtf8(*font, field.Placeholder(), s);
            AddGlyphs(rect, view, style.placeholderColor, 0, s.min, s.size, out);
        }
        // Replaces the placeholder's layout, so the caret below is placed by the empty text.
        m_layout.LayoutUtf16(*font, field.Text(), s);
    } else {
        m_layout.LayoutUtf16(*font, field.Text(), s);
        shift = FieldScroll(field, m_layout, s);
        // The focus may lie before the anchor, so the two are put in order.
        const int from = std::min(field.SelectionAnchorPosition(), field.SelectionFocusPosition());
        const int to = std::max(field.SelectionAnchorPosition(), field.SelectionFocusPosition());
        // Added before the text so that the glyphs lie over the highlight.
        if (field.IsFocused() && from != to) {
            const Vector2 a = m_layout.CaretPoint(from), b = m_layout.CaretPoint(to);
            // Descent is added as a signed offset: with -4 and an ascent of 15, the bar starts 4
            // below the baseline and is 19 tall.
            const float bottom = a.y + font->Descent(style.fontSize);
            out.AddClipped(rect.localToWorld, {a.x - shift, bottom}, {b.x - a.x, font->Ascent(style.fontSize) - font->Descent(style.fontSize)},
                           {}, {}, style.selectionColor, {}, s.min, s.size);
        }
        AddGlyphs(rect, view, style.textColor, shift, s.min, s.size, out);
    }
    const float rate = field.CaretBlinkRate();
    // A rate of 2 shows the caret for the first 0.25 s of every 0.5 s; zero or less keeps it
    // steadily on.
    const bool caretOn = rate <= 0 || std::fmod(view.now * double(rate), 1.0) < 0.5;
    if (field.IsFocused() && caretOn) {
        const Vector2 caret = m_layout.CaretPoint(field.CaretPosition());
        // At least one pixel wide in the view, so a distant caret does not thin out.
        const float width = std::max(style.fontSize * 0.06f, 1.0f / PixelsPerUnit(rect, view));
        const float bottom = caret.y + font->Descent(style.fontSize);
        // Clipped to the whole rectangle, not the padded area: a caret scrolled to the padded edge
        // is centred on it and would lose half its width.
        out.AddClipped(rect.localToWorld, {caret.x - shift - width * 0.5f, bottom},
                       {width, font->Ascent(style.fontSize) - font->Descent(style.fontSize)}, {}, {}, style.textColor, {},
                       rect.min, rect.size);
    }
}

// Adds the scroll back to the click: with the text pushed left by 20, a click at x 50 looks up x
// 70. The layout object is shared by all calls, so they must not overlap. The font is taken
// directly, not through Font(), so a load error reaches the caller.
int CanvasBatcher::CaretIndexAt(InputField& field, const UIRect& rect, Vector2 localPoint) {
    static TextLayout layout;
    const TextLayout::Settings s = FieldSettings(field, rect);
    layout.LayoutUtf16(FontFace::Default(), field.Text(), s);
    return layout.IndexAt(localPoint.x + FieldScroll(field, layout, s));
}

} // namespace Engine

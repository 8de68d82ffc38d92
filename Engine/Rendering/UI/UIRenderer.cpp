/*
 * Gathers the quads of the canvases and the overlay into one CPU list, uploads it as one buffer
 * and draws slices of it as instances of a unit square. Canvases add their quads far to near and
 * the overlay comes last, so nearer things blend over farther ones. Quads first name their
 * textures by pool slot; the slots become texel positions after the pool commits, and the upload
 * has to follow that. Calls share one static state, so each call overwrites the lists and
 * statistics of the one before.
 */
#include "Engine/Rendering/UI/UIRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/Gpu/Graphics.h"
#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/UI/CanvasBatcher.h"
#include "Engine/Rendering/UI/Shaders/UIQuadsProgram.h"
#include "Engine/Rendering/UI/TexturePool.h"
#include "Engine/Rendering/UI/UIOverlay.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Time/Time.h"
#include "Engine/UI/Canvas.h"

namespace Engine {

namespace {

const int k_matrixVP = ShaderParams::PropertyToID("_MatrixVP");
const int k_quads = ShaderParams::PropertyToID("_UIQuads");
const int k_texels = ShaderParams::PropertyToID("_UITexels");
const int k_quadBase = ShaderParams::PropertyToID("_UIQuadBase");

// One draw's values: the camera's matrix, the pass's quads and textures, its first quad.
struct QuadDrawValues final : ShaderValueLookup {
    ShaderValue matrixVP, quads, texels, base;
    const ShaderValue* Find(int nameId) const override {
        if (nameId == k_matrixVP) return &matrixVP;
        if (nameId == k_quads) return &quads;
        if (nameId == k_texels) return &texels;
        if (nameId == k_quadBase) return &base;
        return nullptr;
    }
};

// A run of consecutive quads in the batch, which becomes one draw unless it is empty.
struct Range {
    size_t first = 0, count = 0;
};

// Kept between calls so that lists and buffers are reused. The batcher holds a reference to the
// pool, so pool has to stay declared before it.
struct RendererState {
    TexturePool pool;
    CanvasBatcher batcher{pool};
    UIQuadBatch batch;
    std::vector<Canvas*> canvases;
    std::vector<std::pair<float, Canvas*>> byDepth;
    std::vector<Range> ranges;
    std::vector<QuadDrawValues> values;
    std::vector<MeshDraw> draws;
    GraphicsBuffer quadBuffer;
    GraphicsBuffer cornerVertices, cornerIndices;
    GraphicsProgram program;
    UIRenderer::Stats stats;

    void Release() {
        pool.Release();
        quadBuffer.Dispose();
        cornerVertices.Dispose();
        cornerIndices.Dispose();
        // Empty handles make the tests in MakeCornerMesh and Render fail, so the next call that
        // draws makes the buffers again.
        quadBuffer = cornerVertices = cornerIndices = GraphicsBuffer();
    }
};

RendererState& State() {
    static RendererState s_state;
    return s_state;
}

void MakeCornerMesh(RendererState& state) {
    if (state.cornerVertices)
        return;
    // A unit square at z 0, split into triangles 0-1-2 and 0-2-3. The stride of 12 bytes is three
    // floats per corner.
    const float corners[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    state.cornerVertices = GraphicsBuffer(GraphicsBuffer::Target::Structured, 4, 12, "UI quad corners");
    state.cornerVertices.SetData(corners, 0, 4);
    state.cornerIndices = GraphicsBuffer(GraphicsBuffer::Target::Structured, 6, 4, "UI quad indices");
    state.cornerIndices.SetData(indices, 0, 6);
}

// Lines and dots face the eye the view matrix gives (a headset's eye is not the camera's
// transform).
void AddOverlay(const Matrix4x4& worldToView, UIQuadBatch& out) {
    // The inverse view maps eye space to world space, so the eye sits where it sends the origin.
    const Matrix4x4 eye = worldToView.Inverse();
    const Vector3 eyePosition = eye.MultiplyPoint3x4({0, 0, 0});
    const Vector3 right = eye.MultiplyVector({1, 0, 0}).Normalized(), up = eye.MultiplyVector({0, 1, 0}).Normalized();
    for (const UIOverlay::Line& line : UIOverlay::Lines()) {
        const Vector3 along = line.to - line.from;
        // Broadside to the camera: across the line and across the view direction.
        Vector3 across = Vector3::Cross(along, (line.from + line.to) * 0.5f - eyePosition);
        // The cross product is zero for a line of no length or one pointing straight at the eye.
        // Neither has a broadside direction to normalise, so the line is left out.
        if (across.SqrMagnitude() == 0)
            continue;
        across = across.Normalized() * line.width;
        // Half the width back, so the quad is centred on the line: at width 0.2 it reaches 0.1 to
        // each side.
        const Vector3 o = line.from - across * 0.5f;
        const float origin[3] = {o.x, o.y, o.z}, x[3] = {along.x, along.y, along.z}, y[3] = {across.x, across.y, across.z};
        out.AddWorld(origin, x, y, {}, {}, line.color, {});
    }
    for (const UIOverlay::Dot& dot : UIOverlay::Dots()) {
        // Starts at the lower left corner as the eye sees it. With radius 0.5 the sides are 1 long
        // and position is the middle, where the coordinates running from -1 to 1 cross zero.
        const Vector3 o = dot.position - (right + up) * dot.radius;
        const Vector3 ax = right * (2 * dot.radius), ay = up * (2 * dot.radius);
        const float origin[3] = {o.x, o.y, o.z}, x[3] = {ax.x, ax.y, ax.z}, y[3] = {ay.x, ay.y, ay.z};
        out.AddWorld(origin, x, y, {-1, -1}, {1, 1}, dot.color, {UIQuadKind::Disc, 0, 0, 0});
    }
}

} // namespace

void UIRenderer::Render(Camera& camera, const RenderTarget& target) {
    RendererState& state = State();
    // Cleared before the early returns, so a call that draws nothing does not report the previous
    // call's numbers.
    state.stats = {};
    Canvas::RootCanvases(state.canvases);
    if ((state.canvases.empty() && UIOverlay::Empty()) || !target)
        return;

    const Matrix4x4 view = camera.WorldToCameraMatrix();
    state.byDepth.clear();
    // View space looks down negative z, so the negated z grows with distance: a canvas at z -5
    // gets depth 5.
    for (Canvas* canvas : state.canvases)
        state.byDepth.emplace_back(-view.MultiplyPoint3x4(canvas->GetTransform().Position()).z, canvas);
    // Stable, so canvases at equal depth keep the order RootCanvases gave and do not swap from
    // frame to frame.
    std::stable_sort(state.byDepth.begin(), state.byDepth.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });

    // The projection's y scale is 1 / tan(half the vertical field of view), whoever set it.
    const Matrix4x4 projection = camera.ProjectionMatrix();
    CanvasBatcher::View sight;
    sight.worldToView = view;
    // Pixels covered by one metre at distance 1. For a 1080 pixel high target and a 90 degree
    // field of view the scale is 1, giving 540. The absolute value allows for a projection that
    // flips y.
    sight.pixelsPerMetreAtUnitDepth = float(target.Height()) * std::abs(projection(1, 1)) / 2.0f;
    sight.now = Time::RealtimeSinceStartup();

    state.pool.BeginPass();
    state.batch.Clear();
    state.ranges.clear();
    for (const auto& [depth, canvas] : state.byDepth) {
        const size_t first = state.batch.Size();
        state.batcher.AddCanvas(*canvas, sight, state.batch);
        // What the canvas added is the growth of the batch: after canvases of 10 and 5 quads the
        // ranges are {0, 10} and {10, 5}.
        state.ranges.push_back({first, state.batch.Size() - first});
    }
    const size_t overlayFirst = state.batch.Size();
    AddOverlay(view, state.batch);
    state.ranges.push_back({overlayFirst, state.batch.Size() - overlayFirst});
    state.batcher.FinishPass();
    state.pool.Commit();
    state.stats.canvases = state.canvases.size();
    state.stats.quads = state.batch.Size();
    state.stats.uploadedTextureWords = state.pool.UploadedWords();
    // Comes after the commit and the statistics, so both are up to date even when there is nothing
    // to draw.
    if (state.batch.Size() == 0)
        return;

    // Texture slots become texel positions now that the pool has placed them.
    for (UIQuadRecord& q : state.batch.Quads()) {
        // The fourth texture word holds the kind. For other kinds the first word is no slot, so it
        // must not be looked up in the pool.
        const auto kind = static_cast<UIQuadKind>(q.texture[3]);
        if (kind == UIQuadKind::Coverage || kind == UIQuadKind::Rgba) {
            // Read out first, because the next line overwrites the word that holds it.
            const uint32_t slot = q.texture[0];
            q.texture[0] = state.pool.FirstWord(slot);
            q.texture[1] = uint32_t(state.pool.Width(slot));
            q.texture[2] = uint32_t(state.pool.Height(slot));
        }
    }
    const uint32_t quadCount = uint32_t(state.batch.Size());
    if (!state.quadBuffer || state.quadBuffer.Count() < quadCount) {
        // Grows by at least half to avoid a new buffer for each small increase: 300 quads in a
        // buffer for 256 give 384, while 1000 give 1000. The first buffer holds at least 256.
        const uint32_t grown = state.quadBuffer ? std::max(quadCount, state.quadBuffer.Count() + state.quadBuffer.Count() / 2)
                                                : std::max(quadCount, 256u);
        state.quadBuffer.Dispose();
        state.quadBuffer = GraphicsBuffer(GraphicsBuffer::Target::Structured, grown, sizeof(UIQuadRecord), "UI quads");
    }
    state.quadBuffer.SetData(state.batch.Quads().data(), 0, quadCount);

    MakeCornerMesh(state);
    if (!state.program)
        state.program = GraphicsProgram(UIShaders::UIQuads());
    const Matrix4x4 viewProjection = projection * view;
    state.values.resize(state.ranges.size());  // at its final size: the draws point into it
    state.draws.clear();
    for (size_t i = 0; i < state.ranges.size(); ++i) {
        const Range& range = state.ranges[i];
        if (range.count == 0)
            continue;
        QuadDrawValues& v = state.values[i];
        v.matrixVP = viewProjection;
        v.quads = state.quadBuffer;
        v.texels = state.pool.Buffer();
        // The draws share one quad buffer, so each carries the index where its own quads start.
        v.base = int32_t(range.first);
        MeshDraw draw;
        draw.program = state.program;
        draw.blend = BlendMode::Premultiplied;
        // Points into state.values, which must not be resized before DrawMeshes returns.
        draw.values = &v;
        draw.vertices = state.cornerVertices;
        draw.indices = state.cornerIndices;
        draw.indexCount = 6;
        draw.instanceCount = uint32_t(range.count);
        state.draws.push_back(std::move(draw));
    }
    state.stats.draws = state.draws.size();
    Graphics::DrawMeshes(target, std::nullopt, state.draws);
    state.draws.clear();  // drops the handles the draws held
}

const UIRenderer::Stats& UIRenderer::LastStats() { return State().stats; }

void UIRenderer::Release() { State().Release(); }

} // namespace Engine

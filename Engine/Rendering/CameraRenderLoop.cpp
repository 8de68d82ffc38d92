/*
 * Turns the queued draw calls into GPU submissions, one camera after another. For each camera,
 * Render filters and sorts the queue into a visible list, runs the work due before the draws, then
 * builds the mesh draws from that list and submits them together. The lists, camera values and
 * scratch buffers sit in one static LoopState, so collecting and drawing for one camera must
 * finish before the next begins. The visible list points into the DrawQueue, which therefore must
 * stay unchanged until the camera has drawn.
 */
#include "Engine/Rendering/CameraRenderLoop.h"

#include <algorithm>
#include <optional>

#include "Engine/Gpu/Graphics.h"
#include "Engine/Gpu/ShaderParams.h"
#include "Engine/Rendering/Camera.h"
#include "Engine/Rendering/DrawQueue.h"
#include "Engine/Rendering/DrawScratch.h"
#include "Engine/Rendering/Frustum.h"
#include "Engine/Rendering/GraphicsSettings.h"
#include "Engine/Rendering/Pipeline/RenderPipeline.h"
#include "Engine/Rendering/UI/UIOverlay.h"
#include "Engine/Rendering/UI/UIRenderer.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/World.h"

namespace Engine {
namespace {

// Values the loop supplies to every draw program, below the material and the property block.
const int k_matrixV = ShaderParams::PropertyToID("_MatrixV");
const int k_matrixP = ShaderParams::PropertyToID("_MatrixP");
const int k_matrixVP = ShaderParams::PropertyToID("_MatrixVP");
const int k_screenParams = ShaderParams::PropertyToID("_ScreenParams");
const int k_cameraPosition = ShaderParams::PropertyToID("_WorldSpaceCameraPos");

// The draw's preparation scratch, its property block, then its material's values, then the
// camera's.
struct DrawValues final : ShaderValueLookup {
    // 0 means no scratch is bound; Prepare sets the id only for draws that have items to prepare.
    int scratchId = 0;
    ShaderValue scratch;
    const MaterialPropertyBlock* block = nullptr;
    const MaterialPropertyBlock* material = nullptr;
    const MaterialPropertyBlock* camera = nullptr;
    const ShaderValue* Find(int nameId) const override {
        if (scratchId != 0 && nameId == scratchId)
            return &scratch;
        // The first hit wins: a float 2 in the block hides a 5 in the material. No pointer is
        // checked for null, so all three must be set before the first lookup.
        for (const MaterialPropertyBlock* source : {block, material, camera})
            if (const ShaderValue* v = source->Find(nameId))
                return v;
        return nullptr;
    }
};

// Kept from camera to camera so that a steady frame allocates nothing here.
struct LoopState {
    std::vector<const DrawCall*> visible;
    std::vector<DrawValues> values;
    std::vector<MeshDraw> draws;
    std::vector<std::pair<GraphicsBuffer, uint32_t>> owners;  // preparation owners of this camera, with their counts
    MaterialPropertyBlock cameraValues;
    DrawScratch scratch;
};
LoopState& State() {
    static LoopState s_state;
    return s_state;
}

// Bit i stands for the program's keyword i: with keywords A, B, C and a material enabling A and C,
// the mask is 5. Keywords the program does not list are ignored.
uint32_t KeywordMask(const Material& material, const GraphicsProgram& program) {
    const std::vector<std::string>& keywords = program.Keywords();
    uint32_t mask = 0;
    for (size_t i = 0; i < keywords.size(); ++i)
        if (material.IsKeywordEnabled(keywords[i]))
            mask |= 1u << i;
    return mask;
}

// Bits follow the kernel's own keyword list, which may be ordered differently from the draw
// program's, so the two masks are not interchangeable.
uint32_t KeywordMask(const Material& material, const ComputeProgramSource& program) {
    uint32_t mask = 0;
    for (size_t i = 0; i < program.keywords.size(); ++i)
        if (material.IsKeywordEnabled(program.keywords[i]))
            mask |= 1u << i;
    return mask;
}

// The rank of this draw among the camera's draws of the same owner.
uint32_t NextRank(std::vector<std::pair<GraphicsBuffer, uint32_t>>& owners, const GraphicsBuffer& owner) {
    // The stored count is the next free rank: an owner's first draw stores 1 and gets 0, its
    // second gets 1 and leaves 2.
    for (auto& [known, count] : owners)
        if (known == owner)
            return count++;
    owners.emplace_back(owner, 1u);
    return 0;
}

// Binds the draw's scratch and sets its preparation: one thread per item.
void Prepare(const Shader& shader, const Material& material, DrawValues& values, MeshDraw& draw) {
    const DrawPreparation& preparation = shader.Preparation();
    const ComputeProgram& program = shader.PreparationProgram();
    // Stays 1 when the value is missing or not an integer; a negative value counts as 0.
    uint64_t perInstance = 1;
    if (shader.ItemsPerInstanceId() != 0)
        if (const ShaderValue* v = values.Find(shader.ItemsPerInstanceId()); v && std::holds_alternative<int32_t>(*v))
            perInstance = uint64_t(std::max<int32_t>(std::get<int32_t>(*v), 0));
    const uint64_t items = perInstance * draw.instanceCount;
    // With no items the draw takes no rank and no scratch, but DrawVisible still submits it,
    // without a preparation.
    if (items == 0)
        return;
    GraphicsBuffer owner;
    if (shader.OwnerId() != 0)
        if (const ShaderValue* v = values.Find(shader.OwnerId()); v && std::holds_alternative<GraphicsBuffer>(*v))
            owner = std::get<GraphicsBuffer>(*v);
    LoopState& state = State();
    const uint32_t rank = NextRank(state.owners, owner);
    // These values are the ones draw.values already points to, so setting the scratch here is
    // enough for lookups through the draw to find it.
    values.scratchId = shader.ScratchId();
    values.scratch = state.scratch.Acquire(owner, rank, items * preparation.itemStride);
    draw.prepare = program;
    draw.prepareKernel = shader.PreparationKernel();
    draw.prepareKeywordMask = KeywordMask(material, *preparation.source);
    // Rounds up so a partly filled last group still runs: 600 items in groups of 256 give 855 /
    // 256 = 3 groups, which is 768 threads.
    draw.prepareGroups = static_cast<uint32_t>((items + preparation.threadGroupSize - 1) / preparation.threadGroupSize);
}

// The range check keeps the shift valid, so layers -1 and 32 match no mask. Mask 5 holds layers 0
// and 2.
bool InMask(int layer, int mask) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }

} // namespace

int CameraRenderLoop::Install(World& world) {
    return world.AddRenderHook([] {
        RenderAll();
        Graphics::PresentFrame();
        DrawQueue::Clear();
        UIOverlay::Clear();
    });
}

void CameraRenderLoop::RenderAll() {
    // Runs once per RenderAll rather than per camera, because idle time is counted in sweeps.
    State().scratch.Sweep();
    // A pre-cull handler may enable or disable cameras; render the ones listed at the start.
    const std::vector<Camera*> cameras = Camera::AllCameras();
    // An earlier camera's handler may have destroyed or disabled this one, so its state is checked
    // just before its turn. A camera enabled meanwhile waits for the next RenderAll.
    for (Camera* camera : cameras)
        if (!camera->IsDestroyed() && camera->IsActiveAndEnabled())
            Render(*camera);
}

void CameraRenderLoop::Render(Camera& camera) {
    const RenderTarget target = camera.TargetTexture ? camera.TargetTexture : s_defaultTarget;
    // Set before the pre-cull work and culling, since the projection reads it: 1920 by 1080 gives
    // about 1.78. Without a target the camera keeps its earlier aspect.
    if (target)
        camera.Aspect = float(target.Width()) / float(target.Height());

    // If the setting is on but there is no active pipeline object, neither the pre-cull event nor
    // the attached command buffers run; culling and drawing still do.
    const bool pipelineActive = GraphicsSettings::RenderPipelineActive();
    RenderPipeline* pipeline = pipelineActive ? RenderPipeline::Active() : nullptr;
    if (pipeline)
        pipeline->BeginCamera(camera, target);
    else if (!pipelineActive)
        Camera::OnPreCull().Invoke(camera);

    // Culling comes after the pre-cull step, so a camera moved there is culled from its new pose.
    CollectVisible(camera);

    if (pipeline) {
        pipeline->CollectPasses();
        pipeline->RunPasses(RenderPassEvent::BeforeRenderingTransparents);
    } else if (!pipelineActive) {
        // Iterating a copy keeps the loop valid if the camera's list changes while the buffers
        // run.
        const std::vector<CommandBuffer*> beforeTransparent = camera.CommandBuffers(CameraEvent::BeforeForwardAlpha);
        for (CommandBuffer* commands : beforeTransparent)
            if (!commands->Empty())
                Graphics::ExecuteCommandBuffer(*commands);
    }

    if (target)
        DrawVisible(camera, target);
    if (pipeline)
        pipeline->RunPasses(RenderPassEvent::AfterRenderingTransparents);
    // The world-space UI goes over everything the camera drew.
    if (target)
        UIRenderer::Render(camera, target);
}

void CameraRenderLoop::CollectVisible(Camera& camera) {
    std::vector<const DrawCall*>& visible = State().visible;
    visible.clear();
    const Frustum frustum = Frustum::FromViewProjection(camera.ProjectionMatrix() * camera.WorldToCameraMatrix());
    for (const DrawCall& call : DrawQueue::Pending()) {
        if (call.params.camera && call.params.camera != &camera)
            continue;
        if (!InMask(call.params.layer, camera.CullingMask) || !frustum.Intersects(call.params.worldBounds))
            continue;
        if (!call.params.material || !call.mesh)
            continue;  // destroyed since it was submitted: none
        visible.push_back(&call);
    }
    // The render queue is the only key, with no sorting by depth: queues 3000, 2900, 3000 come out
    // as second, first, third.
    std::stable_sort(visible.begin(), visible.end(), [](const DrawCall* a, const DrawCall* b) {
        return a->params.material->RenderQueue() < b->params.material->RenderQueue();
    });
}

// Overwrites the shared visible list. The returned pointers hold only until the DrawQueue is next
// changed or cleared.
std::vector<const DrawCall*> CameraRenderLoop::VisibleDraws(Camera& camera) {
    CollectVisible(camera);
    return State().visible;
}

void CameraRenderLoop::DrawVisible(Camera& camera, const RenderTarget& target) {
    LoopState& state = State();
    // Owners may have been disposed since the sweep in RenderAll; this frees their scratch without
    // ageing the other entries.
    state.scratch.DropOrphans();
    const Matrix4x4 view = camera.WorldToCameraMatrix();
    const Matrix4x4 projection = camera.ProjectionMatrix();
    const Vector3 position = camera.ViewPosition();
    const float width = float(target.Width()), height = float(target.Height());
    state.cameraValues.SetMatrix(k_matrixV, view);
    state.cameraValues.SetMatrix(k_matrixP, projection);
    state.cameraValues.SetMatrix(k_matrixVP, projection * view);
    state.cameraValues.SetVector(k_screenParams, Vector4(width, height, 1.0f / width, 1.0f / height));
    state.cameraValues.SetVector(k_cameraPosition, Vector4(position.x, position.y, position.z, 1.0f));

    // Values first, at their final size: the draws point into them.
    state.values.resize(state.visible.size());
    state.draws.clear();
    // Ranks restart at 0 for each camera, so an owner's draws reuse the same scratch entries
    // instead of adding new ones per camera.
    state.owners.clear();
    for (size_t i = 0; i < state.visible.size(); ++i) {
        const DrawCall& call = *state.visible[i];
        Mesh& mesh = *call.mesh;
        // A skipped call leaves its values slot unused, so draws can be shorter than visible and
        // their indices need not match.
        if (!mesh.UploadToGpu())
            continue;
        const Material& material = *call.params.material;
        const Ref<Shader> shader = material.GetShader();
        if (!shader)
            continue;
        const GraphicsProgram& program = shader->Program();
        // Slots are reused between cameras. Without this reset, a draw that has no preparation
        // could still find the scratch of the slot's previous user.
        state.values[i] = DrawValues{};
        state.values[i].block = &call.params.matProps;
        state.values[i].material = &material.Properties();
        state.values[i].camera = &state.cameraValues;
        MeshDraw draw;
        draw.program = program;
        draw.keywordMask = KeywordMask(material, program);
        draw.blend = shader->Blend();
        draw.values = &state.values[i];
        draw.vertices = mesh.GpuVertices();
        draw.indices = mesh.GpuIndices();
        draw.indexCount = static_cast<uint32_t>(mesh.Triangles().size());
        draw.instanceCount = static_cast<uint32_t>(call.instanceCount);
        // Must follow the block, material and camera assignments, because Prepare looks up the
        // item count and owner through them.
        if (shader->HasPreparation() && draw.indexCount > 0)
            Prepare(*shader, material, state.values[i], draw);
        state.draws.push_back(std::move(draw));
    }
    std::optional<Color> clear;
    if (camera.ClearFlags == Camera::ClearMode::SolidColor)
        clear = camera.BackgroundColor;
    // A clear alone is still submitted, so an empty view gets its background; with nothing to
    // clear or draw, the target is left untouched.
    if (clear || !state.draws.empty())
        Graphics::DrawMeshes(target, clear, state.draws);
    state.draws.clear();  // drops the handles the draws held
    state.owners.clear();
}

void CameraRenderLoop::ReleaseScratch() { State().scratch.Clear(); }

size_t CameraRenderLoop::ScratchCount() { return State().scratch.Count(); }

} // namespace Engine

/*
 * Turns the registered renderers into recorded GPU sort commands, one camera at a time. A pre-cull
 * event first checks the sort pass and settings, then gathers the drawable renderers, empties the
 * shared command buffer and records into it. For each renderer, recording goes from depth keys to
 * a radix sort that reorders its order buffer. The first registration subscribes to the event, and
 * removing the last renderer undoes the subscription and detaches the buffer from the cameras.
 */
#include "Runtime/Sorting/OrvexSorter.h"

#include <algorithm>

#include "Engine/Rendering/GraphicsSettings.h"
#include "Engine/Scene/Transform.h"
#include "Runtime/Settings/OrvexSettings.h"

namespace Orvex {

OrvexSorter::Resource::Resource(uint32_t count, const Engine::GraphicsBuffer& orderBuffer)
    : m_orderBuffer(orderBuffer),
      m_inputKeys(Engine::GraphicsBuffer::Target::Structured, count, 4),
      m_resources(OrvexSortPass::SupportResources::Load(count)) {}

void OrvexSorter::Resource::Dispose() {
    m_inputKeys.Dispose();
    // The destructor calls Dispose again after an explicit call, so the handle is emptied to keep
    // it from naming the released buffer.
    m_inputKeys = Engine::GraphicsBuffer();
    m_resources.Dispose();
}

OrvexSorter& OrvexSorter::Instance() {
    static OrvexSorter* s_instance = new OrvexSorter(); // lives to the end of the process
    return *s_instance;
}

void OrvexSorter::InitSorter(const Engine::ComputeProgram& computeShader) {
    if (computeShader)
        m_sortPass.emplace(computeShader);
    else
        m_sortPass.reset();
}

void OrvexSorter::RegisterOrvex(IOrvex* renderer) {
    // Tested before the renderer is added, so an empty list means this is the first one; a
    // non-zero token means the handler is already subscribed.
    if (m_orvexs.empty() && !Engine::GraphicsSettings::RenderPipelineActive() && m_preCullToken == 0)
        m_preCullToken = Engine::Camera::OnPreCull().AddListener([this](Engine::Camera& camera) { OnPreCullCamera(camera); });
    if (std::find(m_orvexs.begin(), m_orvexs.end(), renderer) == m_orvexs.end())
        m_orvexs.push_back(renderer);
}

void OrvexSorter::UnregisterOrvex(IOrvex* renderer) {
    auto it = std::find(m_orvexs.begin(), m_orvexs.end(), renderer);
    if (it == m_orvexs.end())
        return;
    m_orvexs.erase(it);
    if (!m_orvexs.empty())
        return;
    // Cameras were given the raw pointer, so it is detached from those still alive before the
    // reset below frees the buffer.
    if (m_commandBuffer)
        for (auto& [id, camera] : m_camerasInjected)
            if (camera)
                camera->RemoveCommandBuffer(Engine::CameraEvent::BeforeForwardAlpha, m_commandBuffer.get());
    m_camerasInjected.clear();
    m_activeOrvexs.clear();
    m_commandBuffer.reset();
    // Removing a handler that is not subscribed has no effect.
    Engine::Camera::OnPreCull().RemoveListener(m_preCullToken);
    m_preCullToken = 0;
}

bool OrvexSorter::GatherOrvexsForCamera(Engine::Camera& cam) {
    if (cam.CameraKind == Engine::Camera::Kind::Preview)
        return false;
    m_activeOrvexs.clear();
    for (IOrvex* renderer : m_orvexs)
        if (renderer && renderer->OrvexActiveAndEnabled() && renderer->Valid())
            m_activeOrvexs.push_back(renderer);
    return !m_activeOrvexs.empty();
}

void OrvexSorter::OnPreCullCamera(Engine::Camera& camera) {
    // The settings are looked up only once a valid sort pass exists: a lookup may load them.
    const bool ready = Valid() && [] {
        Engine::Ref<OrvexSettings> settings = OrvexSettings::Instance();
        return settings && settings->Valid();
    }();
    if (!ready || !GatherOrvexsForCamera(camera)) {
        // A camera that keeps the buffer attached must not run commands recorded for buffers
        // that may have been freed since.
        if (m_commandBuffer && m_camerasInjected.count(camera.GetInstanceID()))
            m_commandBuffer->Clear();
        return;
    }
    // Must come first: it creates the command buffer on first use, and the next line dereferences
    // it.
    InitialClearCmdBuffer(camera);
    DispatchSort(*m_commandBuffer, camera);
}

void OrvexSorter::InitialClearCmdBuffer(Engine::Camera& cam) {
    if (!m_commandBuffer)
        m_commandBuffer = std::make_unique<Engine::CommandBuffer>(k_PassName);
    // The map is keyed by instance ID so that a camera gets the buffer attached once, however many
    // frames it renders.
    if (!Engine::GraphicsSettings::RenderPipelineActive() && !m_camerasInjected.count(cam.GetInstanceID())) {
        cam.AddCommandBuffer(Engine::CameraEvent::BeforeForwardAlpha, m_commandBuffer.get());
        m_camerasInjected.emplace(cam.GetInstanceID(), Engine::Ref<Engine::Camera>(&cam));
    }
    m_commandBuffer->Clear();
}

void OrvexSorter::DispatchSort(Engine::CommandBuffer& cmd, Engine::Camera& camera) {
    for (IOrvex* renderer : m_activeOrvexs) {
        // A null resource, or one of another type, gives null here and the renderer is skipped.
        auto* resource = dynamic_cast<Resource*>(renderer->SorterResource());
        if (!resource || !renderer->ComputeSortRequired() || renderer->RemainingCount() == 0)
            continue;
        if (!resource->Initialized()) {
            // Fills the whole buffer, not just the remaining count. With 1000 entries and 600
            // remaining, the sort permutes entries 0 to 599 and leaves 600 to 999 as identity,
            // ready if the count later rises.
            m_sortPass->InitPayload(cmd, resource->OrderBuffer(), resource->OrderBuffer().Count());
            resource->SetInitialized(true);
        }
        // Applied right to left: object space to world, then world to camera.
        const Engine::Matrix4x4 mv = camera.WorldToCameraMatrix() * renderer->OrvexTransform().LocalToWorldMatrix();
        OrvexSortPass::Args args;
        args.Count = renderer->RemainingCount();
        args.MatrixMv = mv;
        args.InputKeys = resource->InputKeys();
        args.InputValues = resource->OrderBuffer();
        args.Resources = resource->Resources();
        // Recorded before the sort, which consumes these keys and reorders them in place, so every
        // sort needs them written afresh.
        renderer->ComputeDepth(cmd, mv);
        m_sortPass->Dispatch(cmd, args);
    }
}

std::unique_ptr<ISorterResource> OrvexSorter::CreateSorterResource(uint32_t count,
                                                                   const Engine::GraphicsBuffer& orderBuffer) {
    // DispatchSort casts back to this concrete type to reach the scratch buffers.
    return std::make_unique<Resource>(count, orderBuffer);
}

} // namespace Orvex

#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Engine/Core/Ref.h"
#include "Engine/Gpu/CommandBuffer.h"
#include "Engine/Gpu/ComputeProgram.h"
#include "Engine/Rendering/Camera.h"
#include "Runtime/Sorting/IOrvex.h"
#include "Runtime/Sorting/ISorterResource.h"
#include "Runtime/Sorting/OrvexSortPass.h"

namespace Orvex {

// Orders every drawable renderer's splats by view depth, per camera, on the GPU. Without a
// render pipeline it hooks each camera's pre-cull and runs one shared command buffer before
// the camera's transparent objects; with one, the pipeline feature calls the gathering and
// the recording. Cameras are prepared one at a time, which the shared active list relies on.
class OrvexSorter {
public:
    static constexpr const char* k_PassName = "SortOrvexs";

    // One renderer's key buffer and radix-sort scratch buffers; borrows the order buffer.
    class Resource : public ISorterResource {
    public:
        Resource(uint32_t count, const Engine::GraphicsBuffer& orderBuffer);
        ~Resource() override { Dispose(); }

        const Engine::GraphicsBuffer& OrderBuffer() const override { return m_orderBuffer; }
        const Engine::GraphicsBuffer& InputKeys() const override { return m_inputKeys; }
        bool Initialized() const override { return m_initialized; }
        void SetInitialized(bool initialized) override { m_initialized = initialized; }
        void Dispose() override;
        const OrvexSortPass::SupportResources& Resources() const { return m_resources; }

    private:
        Engine::GraphicsBuffer m_orderBuffer;
        Engine::GraphicsBuffer m_inputKeys;
        OrvexSortPass::SupportResources m_resources;
        bool m_initialized = false;
    };

    static OrvexSorter& Instance();

    bool Valid() const { return m_sortPass && m_sortPass->Valid(); }
    // A new sort pass over the program, or none when there is no program.
    void InitSorter(const Engine::ComputeProgram& computeShader);

    void RegisterOrvex(IOrvex* renderer);
    void UnregisterOrvex(IOrvex* renderer);

    // Gathers the registered renderers that can be drawn; false (and the list kept) for a
    // preview camera.
    bool GatherOrvexsForCamera(Engine::Camera& cam);
    // Records, for each gathered renderer due for a sort, the order initialisation where
    // needed, its depth keys and the radix sort of its order buffer.
    void DispatchSort(Engine::CommandBuffer& cmd, Engine::Camera& camera);

    std::unique_ptr<ISorterResource> CreateSorterResource(uint32_t count, const Engine::GraphicsBuffer& orderBuffer);

    // For tests and diagnostics.
    const std::vector<IOrvex*>& ActiveOrvexs() const { return m_activeOrvexs; }
    const std::vector<IOrvex*>& RegisteredOrvexs() const { return m_orvexs; }
    Engine::CommandBuffer* SharedCommandBuffer() const { return m_commandBuffer.get(); }
    const OrvexSortPass* SortPass() const { return m_sortPass ? &*m_sortPass : nullptr; }
    bool SubscribedToPreCull() const { return m_preCullToken != 0; }

private:
    OrvexSorter() = default;
    void OnPreCullCamera(Engine::Camera& camera);
    void InitialClearCmdBuffer(Engine::Camera& cam);

    std::unique_ptr<Engine::CommandBuffer> m_commandBuffer;
    std::vector<IOrvex*> m_orvexs; // registration order; no duplicates
    std::map<int32_t, Engine::Ref<Engine::Camera>> m_camerasInjected;
    std::vector<IOrvex*> m_activeOrvexs;
    std::optional<OrvexSortPass> m_sortPass;
    int m_preCullToken = 0;
};

} // namespace Orvex

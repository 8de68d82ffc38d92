/*
 * Puts a real asset, its managed resource and a sorter resource behind the renderer interface, so
 * that sorting can be tested without a full renderer. Construction uploads the asset and builds
 * the buffers; a test then registers the object and changes the public flags, which the overrides
 * report on each query. Depth requests are recorded and passed on to the asset.
 */
#pragma once

#include <memory>

#include "Engine/Gpu/CommandBuffer.h"
#include "Engine/Scene/SceneObject.h"
#include "Runtime/Assets/OrvexAssetUncompressed.h"
#include "Runtime/Resources/OrvexResourceManager.h"
#include "Runtime/Sorting/IOrvex.h"
#include "Runtime/Sorting/OrvexSorter.h"

namespace OrvexTest {

// A stand-in renderer for the sorter: an uploaded asset, an order buffer and its sorter
// resource, with the flags the sorter reads set by the test.
class FakeRenderer : public Orvex::IOrvex {
public:
    FakeRenderer(Engine::Ref<Orvex::OrvexAssetUncompressed> asset, Engine::SceneObject& object)
        : m_asset(asset), m_object(object) {
        m_resource = Orvex::OrvexResourceManager::Get(*asset);
        asset->UploadData(*m_resource);
        // One 4-byte index per splat. The buffer has to exist before the sorter resource, which is
        // created around it.
        m_orderBuffer = Engine::GraphicsBuffer(Engine::GraphicsBuffer::Target::Append, asset->SplatCount, 4, "Order");
        m_sorterResource = Orvex::OrvexSorter::Instance().CreateSorterResource(asset->SplatCount, m_orderBuffer);
        remaining = asset->SplatCount;
    }
    ~FakeRenderer() override {
        // Unregistering comes first so that the sorter no longer holds this pointer when the
        // buffers go. The sorter resource is then disposed before the order buffer it was built
        // on.
        Orvex::OrvexSorter::Instance().UnregisterOrvex(this);
        m_sorterResource->Dispose();
        m_orderBuffer.Dispose();
        // Gives back what the constructor obtained with Get.
        Orvex::OrvexResourceManager::Release(m_asset->GetInstanceID());
    }

    Engine::Transform& OrvexTransform() override { return m_object.GetTransform(); }
    uint32_t RemainingCount() const override { return remaining; }
    Orvex::ISorterResource* SorterResource() override { return m_sorterResource.get(); }
    bool OrvexActiveAndEnabled() const override { return activeAndEnabled; }
    bool Valid() const override { return valid; }
    bool ComputeSortRequired() const override { return sortRequired; }
    void ComputeDepth(Engine::CommandBuffer& cmd, const Engine::Matrix4x4& matrixMv) override {
        ++depthCalls;
        lastMatrixMv = matrixMv;
        m_asset->ComputeDepth(cmd, matrixMv, *m_sorterResource, *m_resource);
    }

    std::vector<uint32_t> Order() const { return m_orderBuffer.GetData<uint32_t>(); }
    Orvex::OrvexResource& Resource() { return *m_resource; }
    Orvex::OrvexAssetUncompressed& Asset() { return *m_asset; }

    uint32_t remaining = 0;
    bool activeAndEnabled = true;
    bool valid = true;
    bool sortRequired = true;
    int depthCalls = 0;
    Engine::Matrix4x4 lastMatrixMv;

private:
    Engine::Ref<Orvex::OrvexAssetUncompressed> m_asset;
    // Held by reference, so the scene object must outlive this renderer.
    Engine::SceneObject& m_object;
    std::shared_ptr<Orvex::OrvexResource> m_resource;
    Engine::GraphicsBuffer m_orderBuffer;
    std::unique_ptr<Orvex::ISorterResource> m_sorterResource;
};

} // namespace OrvexTest

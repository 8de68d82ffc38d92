#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Engine/Core/DataObject.h"
#include "Engine/Math/Bounds.h"
#include "Engine/Math/Matrix4x4.h"
#include "Engine/Tasks/Task.h"
#include "Runtime/Assets/CompressionMode.h"
#include "Runtime/Assets/ProgressCallback.h"

namespace Engine {
class CommandBuffer;
class MaterialPropertyBlock;
} // namespace Engine

namespace Orvex {

class OrvexResource;
class ISorterResource;
class PlyVertexReader;

// A splat scene in memory: counts and local bounds here, the per-splat data in a subclass's
// layout. Filled by one LoadFromPly, read only afterwards.
class OrvexAsset : public Engine::DataObject {
public:
    // GPU parameter names; the GPU layer turns them into integer handles.
    static constexpr const char* k_boundsBuffer = "_BoundsBuffer";
    static constexpr const char* k_cutoutsBuffer = "_CutoutsBuffer";
    static constexpr const char* k_cutoutsCount = "_CutoutsCount";

    uint32_t SplatCount = 0;
    uint8_t SHBands = 0;
    Engine::Bounds Bounds;

    virtual CompressionMode Compression() const = 0;
    // Sizes the layout's arrays from SplatCount and SHBands.
    virtual void Allocate() = 0;
    // Reads the file synchronously; on failure throws the reader's error, the file closed.
    virtual void LoadFromPly(const std::string& plyPath, const ProgressCallback& progressCallback = {}) = 0;

    // The GPU side, in the order of the overridable operations; each throws
    // std::logic_error until the GPU resource layer provides it.
    virtual std::shared_ptr<OrvexResource> CreateResource();

protected:
    virtual Engine::Task _UploadDataAsync(OrvexResource& resource);
    virtual void _UploadData(OrvexResource& resource);

public:
    virtual void SetupMaterialPropertyBlock(Engine::MaterialPropertyBlock& propertyBlock, OrvexResource& resource);
    virtual void ComputeDepth(Engine::CommandBuffer& cmd, const Engine::Matrix4x4& matrixMv,
                              ISorterResource& sorterResource, OrvexResource& resource);
    virtual void InitOrder(ISorterResource& sorterResource, OrvexResource& resource, bool updateBounds);

protected:
    OrvexAsset() = default;

    // The steps of LoadFromPly shared by the layouts, up to the arrays: opens the file and
    // reads its header, sets SplatCount and SHBands, then refuses SH counts other than
    // 0, 9, 24, 45, missing required properties and a vertex count the file cannot hold.
    PlyVertexReader BeginLoadFromPly(const std::string& plyPath);

    // Bounds growth of vertex `index`: the first sets the box, later ones widen it.
    void GrowBounds(uint32_t index, Engine::Vector3 position) {
        if (index == 0)
            Bounds = Engine::Bounds(position, Engine::Vector3::Zero());
        else
            Bounds.Encapsulate(position);
    }

    int32_t m_kernelInitOrder = 0;
};

} // namespace Orvex

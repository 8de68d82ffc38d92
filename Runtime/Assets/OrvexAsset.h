#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/DataObject.h"
#include "Engine/Core/Ref.h"
#include "Engine/Math/Bounds.h"
#include "Engine/Math/Matrix4x4.h"
#include "Engine/Tasks/Task.h"
#include "Runtime/Assets/CompressionMode.h"
#include "Runtime/Assets/ProgressCallback.h"
#include "Runtime/Cutouts/OrvexCutout.h"

namespace Engine {
class CommandBuffer;
class GraphicsBuffer;
class Material;
class MaterialPropertyBlock;
} // namespace Engine

namespace Orvex {

class OrvexMaterial;
class OrvexResource;
class ISorterResource;
class PlyVertexReader;

// A splat scene in memory: counts and local bounds here, the per-splat data in a subclass's
// layout. Filled by one LoadFromPly, read only afterwards.
class OrvexAsset : public Engine::DataObject {
public:
    // Handles of "_BoundsBuffer", "_CutoutsBuffer" and "_CutoutsCount".
    static const int k_boundsBuffer;
    static const int k_cutoutsBuffer;
    static const int k_cutoutsCount;
    // Handles of the depth and surviving-order parameters both layouts bind.
    static const int k_splatCount;  // "_SplatCount"
    static const int k_matrixMv;    // "_MatrixMV"
    static const int k_depthBuffer; // "_DepthBuffer"
    static const int k_orderBuffer; // "_OrderBuffer"

    uint32_t SplatCount = 0;
    uint8_t SHBands = 0;
    Engine::Bounds Bounds;

    virtual CompressionMode Compression() const = 0;
    // Sizes the layout's arrays from SplatCount and SHBands.
    virtual void Allocate() = 0;
    // Reads the file synchronously; on failure throws the reader's error, the file closed.
    virtual void LoadFromPly(const std::string& plyPath, const ProgressCallback& progressCallback = {}) = 0;

    // A new GPU resource of this layout, sized from SplatCount and SHBands.
    virtual std::shared_ptr<OrvexResource> CreateResource() = 0;

protected:
    // The batched upload: one batch of UploadBatchSize splats per step, a step per frame.
    // `keepAlive` holds the asset while the task runs. Errors end it silently.
    Engine::Task _UploadDataAsync(std::shared_ptr<OrvexResource> resource,
                                  std::shared_ptr<const Engine::Object> keepAlive);
    // Copies every array into its buffer.
    void _UploadData(OrvexResource& resource);

public:
    // Binds the resource's buffers for the draw and finds the "InitOrder" kernel.
    virtual void SetupMaterialPropertyBlock(Engine::MaterialPropertyBlock& propertyBlock, OrvexResource& resource) = 0;
    // Records the depth keys of the uploaded splats into cmd.
    void ComputeDepth(Engine::CommandBuffer& cmd, const Engine::Matrix4x4& matrixMv, ISorterResource& sorterResource,
                      OrvexResource& resource);
    // Runs the surviving-order pass at once over the uploaded splats.
    void InitOrder(ISorterResource& sorterResource, OrvexResource& resource, bool updateBounds);

    // The settings' material set for this layout; throws when there is none.
    Orvex::OrvexMaterial& OrvexMaterial() const;
    // That set's draw materials for this asset's SH bands, one per render order.
    const std::vector<Engine::Ref<Engine::Material>>& Materials() const;

    // Uploads everything now, unless an upload of the resource was started before.
    void UploadData(OrvexResource& resource);
    // Starts the batched upload (its first batch inside this call) unless one was started;
    // nobody waits for it.
    void UploadDataAsync(const std::shared_ptr<OrvexResource>& resource);
    // Uploads the cutout records into a buffer of max(records, 1) elements, reusing the given
    // one when its size fits, and binds it with the count for the surviving-order program.
    Engine::GraphicsBuffer UpdateCutoutsBuffer(const Engine::GraphicsBuffer& cutoutsBuffer,
                                               const std::vector<OrvexCutout::ShaderData>& cutoutsData);
    // Resets the six bounds words (minimum +32767, maximum -32768) and binds the buffer.
    void UpdateBoundsBuffer(const Engine::GraphicsBuffer& boundsBuffer);

protected:
    OrvexAsset() = default;

    // The layout's class name, the start of its error messages.
    virtual const char* LayoutName() const = 0;
    // Copies splats [first, first + count) of every array into the same elements of its buffer.
    // Each of these hooks throws std::invalid_argument, naming `caller`, when the resource
    // belongs to another layout.
    virtual void UploadRange(OrvexResource& resource, uint32_t first, uint32_t count, const char* caller) = 0;
    // The resource's buffer the depth and surviving-order programs read the positions from,
    // and the handle it is bound to.
    virtual const Engine::GraphicsBuffer& PositionBuffer(OrvexResource& resource, const char* caller) = 0;
    virtual int PositionBufferId() const = 0;
    // Finds the surviving-order program's "InitOrder" kernel for later dispatches; throws,
    // naming `caller`, when it has none.
    void FindInitOrderKernel(const char* caller);

    // The steps of LoadFromPly shared by the layouts, up to the arrays: opens the file and
    // reads its header, sets SplatCount and SHBands, then refuses SH counts other than
    // 0, 9, 24, 45, missing required properties and a vertex count the file cannot hold.
    PlyVertexReader BeginLoadFromPly(const std::string& plyPath);

    // Bounds growth of vertex `index`: the first sets the box, later ones widen it.
    // Bounds::Encapsulate step for step, written out per axis so that it is inlined into
    // the readers' loops (the call and its indexed axes cost a few percent of a load).
    void GrowBounds(uint32_t index, Engine::Vector3 p) {
        if (index == 0) {
            Bounds = Engine::Bounds(p, Engine::Vector3::Zero());
            return;
        }
        Engine::Vector3 lo = Bounds.Min(), hi = Bounds.Max();
        lo = Engine::Vector3(lo.x < p.x ? lo.x : p.x, lo.y < p.y ? lo.y : p.y, lo.z < p.z ? lo.z : p.z);
        hi = Engine::Vector3(hi.x > p.x ? hi.x : p.x, hi.y > p.y ? hi.y : p.y, hi.z > p.z ? hi.z : p.z);
        Bounds.extents = (hi - lo) * 0.5f;
        Bounds.center = lo + Bounds.extents;
    }

    int32_t m_kernelInitOrder = 0;
};

} // namespace Orvex

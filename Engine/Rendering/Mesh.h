#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/DataObject.h"
#include "Engine/Gpu/GraphicsBuffer.h"
#include "Engine/Math/Bounds.h"
#include "Engine/Math/Vector3.h"

namespace Engine {

enum class HideFlags : uint32_t {
    None = 0,
    HideInHierarchy = 1,
    DontSaveInEditor = 2,
    DontSaveInBuild = 4,
    DontUnloadUnusedAsset = 8,
    HideAndDontSave = 1 | 2 | 4 | 8,
};

// Triangle mesh: float3 positions carried bit for bit (the draw may read integer bit
// patterns from them) and 32-bit indices.
class Mesh : public DataObject {
public:
    const std::vector<Vector3>& Vertices() const { return m_vertices; }
    void SetVertices(std::vector<Vector3> vertices) { m_vertices = std::move(vertices); ++m_version; }
    const std::vector<uint32_t>& Triangles() const { return m_indices; }
    // Indices must name existing vertices and come in threes.
    void SetTriangles(std::vector<uint32_t> indices);

    HideFlags GetHideFlags() const { return m_hideFlags; }
    void SetHideFlags(HideFlags flags) { m_hideFlags = flags; }

    // Changes whenever vertices or indices change, so GPU copies know when to refresh.
    uint64_t Version() const { return m_version; }

    // Brings the GPU copy up to date with Version (uploading at the first call and after a
    // change); false when the mesh has no triangles to draw.
    bool UploadToGpu();
    // The GPU copy as of the last UploadToGpu: float3 vertices and uint32 indices.
    const GraphicsBuffer& GpuVertices() const { return m_gpuVertices; }
    const GraphicsBuffer& GpuIndices() const { return m_gpuIndices; }

private:
    void OnDestroyObject() override;
    void ReleaseGpu();

    std::vector<Vector3> m_vertices;
    std::vector<uint32_t> m_indices;
    HideFlags m_hideFlags = HideFlags::None;
    uint64_t m_version = 0;
    GraphicsBuffer m_gpuVertices;
    GraphicsBuffer m_gpuIndices;
    uint64_t m_gpuVersion = UINT64_MAX;  // none uploaded
};

} // namespace Engine

#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/DataObject.h"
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

private:
    std::vector<Vector3> m_vertices;
    std::vector<uint32_t> m_indices;
    HideFlags m_hideFlags = HideFlags::None;
    uint64_t m_version = 0;
};

} // namespace Engine

/*
 * Checks a mesh's indices and keeps its GPU buffers in step with its CPU arrays by version number.
 * Each change raises m_version; UploadToGpu compares it with the version last uploaded and
 * rebuilds both buffers only when they differ. Vertices must be set before the triangles that name
 * them.
 */
#include "Engine/Rendering/Mesh.h"

#include <stdexcept>
#include <string>

namespace Engine {

void Mesh::SetTriangles(std::vector<uint32_t> indices) {
    // Both checks come before the assignment, so a rejected list leaves the old triangles and
    // version in place.
    if (indices.size() % 3 != 0)
        throw std::invalid_argument("Mesh::SetTriangles(): index count " + std::to_string(indices.size()) +
                                    " is not a multiple of 3");
    for (uint32_t index : indices)
        if (index >= m_vertices.size())
            throw std::out_of_range("Mesh::SetTriangles(): index " + std::to_string(index) + " is beyond the " +
                                    std::to_string(m_vertices.size()) + " vertices");
    m_indices = std::move(indices);
    ++m_version;
}

bool Mesh::UploadToGpu() {
    // An empty mesh also records its version but has no index buffer, so repeated calls return
    // false here without further work.
    if (m_gpuVersion == m_version)
        return m_gpuIndices.IsValid();
    // Vertices set after the triangles may have dropped ones the indices name.
    for (uint32_t index : m_indices)
        if (index >= m_vertices.size())
            throw std::out_of_range("Mesh::UploadToGpu(): mesh '" + Name() + "' has index " + std::to_string(index) +
                                    " beyond its " + std::to_string(m_vertices.size()) + " vertices");
    ReleaseGpu();
    if (!m_indices.empty()) {
        const auto vertexCount = static_cast<uint32_t>(m_vertices.size());
        const auto indexCount = static_cast<uint32_t>(m_indices.size());
        m_gpuVertices = GraphicsBuffer(GraphicsBuffer::Target::Structured, vertexCount, sizeof(Vector3), Name() + " vertices");
        m_gpuVertices.SetData(m_vertices.data(), 0, vertexCount);
        m_gpuIndices = GraphicsBuffer(GraphicsBuffer::Target::Structured, indexCount, sizeof(uint32_t), Name() + " indices");
        m_gpuIndices.SetData(m_indices.data(), 0, indexCount);
    }
    // Recorded last, so that if a step above throws, the next call tries the upload again.
    m_gpuVersion = m_version;
    return m_gpuIndices.IsValid();
}

void Mesh::ReleaseGpu() {
    m_gpuVertices.Dispose();
    m_gpuIndices.Dispose();
    m_gpuVertices = GraphicsBuffer();
    m_gpuIndices = GraphicsBuffer();
}

void Mesh::OnDestroyObject() { ReleaseGpu(); }

} // namespace Engine

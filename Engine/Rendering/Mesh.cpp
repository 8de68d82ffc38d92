#include "Engine/Rendering/Mesh.h"

#include <stdexcept>
#include <string>

namespace Engine {

void Mesh::SetTriangles(std::vector<uint32_t> indices) {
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

} // namespace Engine

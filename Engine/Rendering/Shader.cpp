#include "Engine/Rendering/Shader.h"

#include <stdexcept>

#include "Engine/Rendering/GraphicsProgramSource.h"

namespace Engine {

Shader::Shader(const GraphicsProgramSource* source, std::string name) : m_source(source) {
    if (!source)
        throw std::invalid_argument("Shader::Shader(): no program source");
    SetName(name.empty() ? source->name : std::move(name));
}

const std::vector<std::string>& Shader::Keywords() const { return m_source->keywords; }

} // namespace Engine

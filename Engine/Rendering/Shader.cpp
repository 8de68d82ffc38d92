#include "Engine/Rendering/Shader.h"

#include <map>
#include <stdexcept>

#include "Engine/Gpu/GraphicsProgramSource.h"

namespace Engine {

Shader::Shader(const GraphicsProgramSource* source, std::string name, BlendMode blend)
    : m_source(source), m_blend(blend) {
    if (!source)
        throw std::invalid_argument("Shader::Shader(): no program source");
    SetName(name.empty() ? source->name : std::move(name));
}

const std::vector<std::string>& Shader::Keywords() const { return m_source->keywords; }

const GraphicsProgram& Shader::Program() const {
    // One GPU program per embedded source, whatever the number of shaders made from it, so
    // its pipelines are built once per process.
    static std::map<const GraphicsProgramSource*, GraphicsProgram> s_programs;
    if (!m_program) {
        GraphicsProgram& shared = s_programs[m_source];
        if (!shared)
            shared = GraphicsProgram(*m_source);
        m_program = shared;
    }
    return m_program;
}

} // namespace Engine

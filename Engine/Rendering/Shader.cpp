/*
 * Ties embedded program sources to GPU programs that are made on first use and shared per source
 * across the process. SetPreparation checks and stores the description of a compute kernel;
 * PreparationProgram later makes its program and finds the kernel index, so PreparationKernel
 * gives -1 until that has been called.
 */
#include "Engine/Rendering/Shader.h"

#include <map>
#include <stdexcept>

#include "Engine/Gpu/GraphicsProgramSource.h"
#include "Engine/Gpu/ShaderParams.h"

namespace Engine {

Shader::Shader(const GraphicsProgramSource* source, std::string name, BlendMode blend)
    : m_source(source), m_blend(blend) {
    if (!source)
        throw std::invalid_argument("Shader::Shader(): no program source");
    // The null check has to come first, as an empty name is replaced by the source's own.
    SetName(name.empty() ? source->name : std::move(name));
}

const std::vector<std::string>& Shader::Keywords() const { return m_source->keywords; }

const GraphicsProgram& Shader::Program() const {
    // One GPU program per embedded source, whatever the number of shaders made from it, so
    // its pipelines are built once per process.
    static std::map<const GraphicsProgramSource*, GraphicsProgram> s_programs;
    if (!m_program) {
        // A source seen for the first time gets an empty entry here, which the test below fills;
        // later shaders of that source find it made.
        GraphicsProgram& shared = s_programs[m_source];
        if (!shared)
            shared = GraphicsProgram(*m_source);
        m_program = shared;
    }
    return m_program;
}

void Shader::SetPreparation(DrawPreparation preparation) {
    const char* where = "Shader::SetPreparation()";
    // The checks all come before any member changes, so a rejected description leaves the previous
    // preparation in place.
    if (!preparation.source)
        throw std::invalid_argument(std::string(where) + ": no program source");
    bool found = false;
    for (const std::string& kernel : preparation.source->kernels)
        found = found || kernel == preparation.kernel;
    if (!found)
        throw std::invalid_argument(std::string(where) + ": program '" + preparation.source->name + "' has no kernel '" +
                                    preparation.kernel + "'");
    if (preparation.threadGroupSize == 0)
        throw std::invalid_argument(std::string(where) + ": thread groups of 0 threads");
    // A stride of 16 passes, while 0 and 6 throw.
    if (preparation.itemStride == 0 || preparation.itemStride % 4 != 0)
        throw std::invalid_argument(std::string(where) + ": an item stride of " + std::to_string(preparation.itemStride) +
                                    " bytes; it must be a positive multiple of 4");
    if (preparation.scratch.empty())
        throw std::invalid_argument(std::string(where) + ": no scratch parameter name");
    // The handles are taken before the move below, which may leave the strings empty; 0 marks an
    // optional name that was not given.
    m_itemsPerInstanceId = preparation.itemsPerInstance.empty() ? 0 : ShaderParams::PropertyToID(preparation.itemsPerInstance);
    m_scratchId = ShaderParams::PropertyToID(preparation.scratch);
    m_ownerId = preparation.owner.empty() ? 0 : ShaderParams::PropertyToID(preparation.owner);
    m_preparation = std::move(preparation);
    // Dropping the cached program and index makes the next PreparationProgram() look both up for
    // the new kernel.
    m_preparationProgram = ComputeProgram();
    m_preparationKernel = -1;
}

const ComputeProgram& Shader::PreparationProgram() const {
    // As for the draw program: one per embedded source, so its pipelines are built once.
    static std::map<const ComputeProgramSource*, ComputeProgram> s_programs;
    if (!m_preparationProgram && m_preparation.source) {
        ComputeProgram& shared = s_programs[m_preparation.source];
        if (!shared)
            shared = ComputeProgram(*m_preparation.source);
        m_preparationProgram = shared;
        // The index is kept per shader, as shaders sharing one program may name different kernels.
        m_preparationKernel = shared.FindKernel(m_preparation.kernel);
    }
    return m_preparationProgram;
}

} // namespace Engine

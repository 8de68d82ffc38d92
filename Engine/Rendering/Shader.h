#pragma once

#include <string>
#include <vector>

#include "Engine/Core/DataObject.h"
#include "Engine/Gpu/ComputeProgram.h"
#include "Engine/Gpu/GraphicsProgram.h"
#include "Engine/Rendering/DrawPreparation.h"

namespace Engine {

struct GraphicsProgramSource;

// A draw program: the embedded vertex and fragment modules of one program with its keywords,
// and how its draws blend. The GPU program is made at the first draw, so a shader can be
// made (and its keywords read) without a device.
class Shader : public DataObject {
public:
    explicit Shader(const GraphicsProgramSource* source, std::string name = {},
                    BlendMode blend = BlendMode::Premultiplied);

    const GraphicsProgramSource* Source() const { return m_source; }
    // Keywords the program was compiled with; a material may switch any of them.
    const std::vector<std::string>& Keywords() const;
    BlendMode Blend() const { return m_blend; }

    // The GPU program, made at the first call and shared by every shader of the same source.
    const GraphicsProgram& Program() const;

    // The kernel run before each of this shader's draws (DrawPreparation); none by default.
    // Throws when the description is incomplete.
    void SetPreparation(DrawPreparation preparation);
    bool HasPreparation() const { return m_preparation.source != nullptr; }
    const DrawPreparation& Preparation() const { return m_preparation; }
    // The preparation's GPU program and kernel index, made at the first call and shared by every
    // shader of the same source; handles of its parameter names.
    const ComputeProgram& PreparationProgram() const;
    int PreparationKernel() const { return m_preparationKernel; }
    int ItemsPerInstanceId() const { return m_itemsPerInstanceId; }
    int ScratchId() const { return m_scratchId; }
    int OwnerId() const { return m_ownerId; }

private:
    const GraphicsProgramSource* m_source;
    BlendMode m_blend;
    mutable GraphicsProgram m_program;
    DrawPreparation m_preparation;
    mutable ComputeProgram m_preparationProgram;
    mutable int m_preparationKernel = -1;
    int m_itemsPerInstanceId = 0, m_scratchId = 0, m_ownerId = 0;
};

} // namespace Engine

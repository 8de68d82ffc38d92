#pragma once

#include <string>
#include <vector>

#include "Engine/Core/DataObject.h"
#include "Engine/Gpu/GraphicsProgram.h"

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

private:
    const GraphicsProgramSource* m_source;
    BlendMode m_blend;
    mutable GraphicsProgram m_program;
};

} // namespace Engine

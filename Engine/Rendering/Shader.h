#pragma once

#include <string>
#include <vector>

#include "Engine/Core/DataObject.h"

namespace Engine {

struct GraphicsProgramSource;

// A draw program: the embedded vertex and fragment modules of one program with its keywords.
class Shader : public DataObject {
public:
    explicit Shader(const GraphicsProgramSource* source, std::string name = {});

    const GraphicsProgramSource* Source() const { return m_source; }
    // Keywords the program was compiled with; a material may switch any of them.
    const std::vector<std::string>& Keywords() const;

private:
    const GraphicsProgramSource* m_source;
};

} // namespace Engine

#pragma once

#include "Engine/Gpu/GraphicsProgramSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

namespace Vulkan { class GraphicsProgramResource; }

// How a draw's colour meets the target's.
enum class BlendMode {
    Opaque,        // replaces
    Alpha,         // colour * a + target * (1 - a)
    Premultiplied, // colour + target * (1 - a); the fragment has multiplied its colour by a
};

// A draw program made from embedded SPIR-V: one vertex + fragment pair per keyword variant.
//
// The shader side, as for compute: both stages declare their parameters in one uniform block
// at set 0, binding 0 (the same block: a name must sit at the same offset in both stages);
// buffers are GL_EXT_buffer_reference members. The vertex stage reads the mesh's vertex as
// `layout(location = 0) in vec3` (position) or `layout(location = 1) in uvec3` (the same
// twelve bytes as integers, for programs that carry integers in positions); the fragment stage
// writes `layout(location = 0) out vec4`. Pipelines are built at first use per (variant,
// target format, blend mode) and cached for the program's life.
//
// A GraphicsProgram is a handle: copies share the program.
class GraphicsProgram {
public:
    GraphicsProgram() = default;  // no program
    // Reflects every variant's parameters; throws when a module declares a resource other
    // than the parameter block or the two stages disagree about a parameter.
    explicit GraphicsProgram(const GraphicsProgramSource& source);

    bool IsValid() const { return m_resource != nullptr; }
    explicit operator bool() const { return IsValid(); }
    bool operator==(const GraphicsProgram& other) const { return m_resource == other.m_resource; }

    const std::string& Name() const;
    const std::vector<std::string>& Keywords() const;
    // The keyword's bit index, or -1 when the program does not declare it.
    int KeywordIndex(std::string_view keyword) const;
    bool HasVariant(uint32_t keywordMask) const;

    // Backend access.
    Vulkan::GraphicsProgramResource& Resource(const char* caller) const;

private:
    std::shared_ptr<Vulkan::GraphicsProgramResource> m_resource;
};

} // namespace Engine

/*
 * Forwards a draw program handle's queries to the Vulkan resource its copies share, going through
 * Resource(), which turns an empty handle into a std::logic_error naming the caller.
 */
#include "Engine/Gpu/GraphicsProgram.h"

#include "Engine/Gpu/Vulkan/VulkanGraphicsProgram.h"

#include <stdexcept>

namespace Engine {

GraphicsProgram::GraphicsProgram(const GraphicsProgramSource& source)
    : m_resource(std::make_shared<Vulkan::GraphicsProgramResource>(source)) {}

Vulkan::GraphicsProgramResource& GraphicsProgram::Resource(const char* caller) const {
    if (!m_resource)
        throw std::logic_error(std::string(caller) + ": no program");
    return *m_resource;
}

const std::string& GraphicsProgram::Name() const { return Resource("GraphicsProgram::Name()").Name(); }

const std::vector<std::string>& GraphicsProgram::Keywords() const {
    return Resource("GraphicsProgram::Keywords()").Source().keywords;
}

// The index found is also the bit position in a variant's keywordMask: the second of three
// keywords gives 1, so its mask is 1 << 1 = 2.
int GraphicsProgram::KeywordIndex(std::string_view keyword) const {
    const std::vector<std::string>& keywords = Keywords();
    for (size_t i = 0; i < keywords.size(); ++i)
        if (keywords[i] == keyword)
            return static_cast<int>(i);
    return -1;
}

bool GraphicsProgram::HasVariant(uint32_t keywordMask) const {
    return Resource("GraphicsProgram::HasVariant()").Find(keywordMask) != nullptr;
}

} // namespace Engine

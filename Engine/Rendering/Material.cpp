/*
 * Builds a material from a shader, or as a copy that shares the shader.
 */
#include "Engine/Rendering/Material.h"

namespace Engine {

Material::Material(Ref<Shader> shader) : m_shader(std::move(shader)) {}

Material::Material(const Material& source)
    : DataObject(),
      m_shader(source.m_shader),
      m_keywords(source.m_keywords),
      m_renderQueue(source.m_renderQueue),
      m_properties(source.m_properties) {
    // The base is built afresh above, so the name has to be carried over.
    SetName(source.Name());
}

} // namespace Engine

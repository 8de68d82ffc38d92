#include "Engine/Scene/Template.h"

#include <stdexcept>

namespace Engine {

Template::Template(std::string name, Builder build) : m_name(std::move(name)), m_build(std::move(build)) {}

Ref<SceneObject> Template::Instantiate(Transform* parent) const {
    if (!m_build)
        throw std::logic_error("Template::Instantiate(): the template is empty");
    Ref<SceneObject> root = SceneObject::Create(m_name);
    // Built inactive so that no component wakes before its siblings and children exist.
    root->SetActive(false);
    root->GetTransform().SetParent(parent, false);
    try {
        m_build(*root);
    } catch (...) {
        Object::DestroyImmediate(root.Get());
        throw;
    }
    root->SetActive(true);
    return root;
}

} // namespace Engine

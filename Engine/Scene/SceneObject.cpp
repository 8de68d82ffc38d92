/*
 * Keeps an object's cached active state and its component list in step with the tree. A change of
 * its own flag or of its parent recomputes the cached state here and then in each descendant, and
 * tells components only when the result differs. Attaching a component links it to the object,
 * registers it with the current world and wakes it if the object is active. Destruction runs from
 * the children up to the object itself.
 */
#include "Engine/Scene/SceneObject.h"

#include <algorithm>

#include "Engine/Core/ErrorBoundary.h"
#include "Engine/Scene/World.h"

namespace Engine {

SceneObject::SceneObject() : m_transform(*this) {}

SceneObject::~SceneObject() = default;

Ref<SceneObject> SceneObject::Create(std::string name, Transform* parent) {
    Ref<SceneObject> object = Object::Create<SceneObject>();
    object->SetName(std::move(name));
    if (parent)
        object->m_transform.SetParent(parent, false);
    return object;
}

void SceneObject::SetActive(bool active) {
    if (m_activeSelf == active)
        return;
    m_activeSelf = active;
    UpdateActiveInHierarchy();
}

void SceneObject::OnParentChanged() { UpdateActiveInHierarchy(); }

void SceneObject::UpdateActiveInHierarchy() {
    const Transform* parent = m_transform.Parent();
    // Reads the parent's cached flag, so a parent must be updated before its children. With its
    // own flag true under an inactive parent, the result is false.
    const bool active = m_activeSelf && (!parent || parent->GetSceneObject().ActiveInHierarchy());
    if (active != m_activeInHierarchy) {
        m_activeInHierarchy = active;
        // Copy: a step may add or remove components.
        const std::vector<Component*> components = m_components;
        for (Component* c : components)
            if (!c->IsDestroyed())
                c->OnHierarchyActiveChanged(active);
    }
    // Copied because components notified above or in a child may re-parent children while the loop
    // runs.
    const std::vector<Transform*> children = m_transform.Children();
    for (Transform* child : children)
        child->GetSceneObject().UpdateActiveInHierarchy();
}

void SceneObject::Attach(Component& component) {
    component.m_owner = this;
    m_components.push_back(&component);
    World::Current().RegisterComponent(component);
    // On an inactive object the component hears nothing yet; UpdateActiveInHierarchy tells it on
    // the first activation.
    if (m_activeInHierarchy)
        component.OnHierarchyActiveChanged(true);
}

void SceneObject::RemoveComponent(Component* component) {
    m_components.erase(std::remove(m_components.begin(), m_components.end(), component), m_components.end());
}

void SceneObject::OnDestroyObject() {
    const std::vector<Transform*> children = m_transform.Children();
    for (Transform* child : children)
        Object::DestroyImmediate(&child->GetSceneObject());
    // Disable every component before any is destroyed.
    const std::vector<Component*> components = m_components;
    for (Component* c : components)
        if (!c->IsDestroyed() && c->m_enableCalled) {
            // Cleared before the hook runs, so a repeated pass over this check skips the
            // component.
            c->m_enableCalled = false;
            RunGuarded([c] { c->OnDisable(); });
        }
    for (Component* c : components)
        Object::DestroyImmediate(c);
    // The parent holds a raw pointer, which must leave its list before this object goes.
    if (Transform* parent = m_transform.Parent())
        parent->DetachChild(&m_transform);
    m_transform.m_parent = nullptr;
}

} // namespace Engine

#pragma once

#include <string>
#include <vector>

#include "Engine/Core/Object.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Transform.h"

namespace Engine {

// An object of the scene: a name, an own active flag, a layer, a transform and components.
class SceneObject : public Object {
public:
    // Made active, on layer 0, under parent (none: at the root), local pose identity.
    static Ref<SceneObject> Create(std::string name, Transform* parent = nullptr);

    Transform& GetTransform() { return m_transform; }
    const Transform& GetTransform() const { return m_transform; }

    bool ActiveSelf() const { return m_activeSelf; }
    // Active itself and every ancestor active.
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    int Layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }

    // Adds a component: its creation step runs at once when the object is active in
    // hierarchy (else at the first activation), then its enable step.
    template <typename T, typename... Args>
    Ref<T> AddComponent(Args&&... args);

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    // This object first, then its descendants depth first; inactive ones only on request.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false);

    const std::vector<Component*>& Components() const { return m_components; }

    SceneObject();
    ~SceneObject() override;

private:
    friend class Transform;
    friend class Component;
    void OnDestroyObject() override;
    void OnParentChanged();
    void UpdateActiveInHierarchy();
    void Attach(Component& component);
    void RemoveComponent(Component* component);

    Transform m_transform;
    std::vector<Component*> m_components;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
};

template <typename T, typename... Args>
Ref<T> SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    Ref<T> component = Object::Create<T>(std::forward<Args>(args)...);
    Attach(*component);
    return component;
}

template <typename T>
T* SceneObject::GetComponent() const {
    for (Component* c : m_components)
        if (auto* t = dynamic_cast<T*>(c); t && !c->IsDestroyed())
            return t;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> result;
    for (Component* c : m_components)
        if (auto* t = dynamic_cast<T*>(c); t && !c->IsDestroyed())
            result.push_back(t);
    return result;
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) {
    if (!includeInactive && !m_activeInHierarchy)
        return nullptr;
    if (T* t = GetComponent<T>())
        return t;
    for (Transform* child : m_transform.Children())
        if (T* t = child->GetSceneObject().GetComponentInChildren<T>(includeInactive))
            return t;
    return nullptr;
}

} // namespace Engine

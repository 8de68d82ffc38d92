/*
 * Runs a component's steps and keeps them paired: one flag records that Awake ran, another that an
 * OnEnable still awaits its OnDisable. Enabling, activation and destruction all go by these flags,
 * and the component's tasks are kept in the World under its instance ID.
 */
#include "Engine/Scene/Component.h"

#include "Engine/Core/ErrorBoundary.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/World.h"

namespace Engine {

Transform& Component::GetTransform() const { return m_owner->GetTransform(); }

bool Component::IsActiveAndEnabled() const {
    return m_enabled && m_owner && m_owner->ActiveInHierarchy() && !IsDestroyed();
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    // A step may destroy this component at once; keep it alive until the step returns.
    const std::shared_ptr<Object> keep = shared_from_this();
    m_enabled = enabled;
    // On an inactive object only the flag is stored; OnHierarchyActiveChanged calls OnEnable once
    // the object becomes active.
    if (!m_owner || !m_owner->ActiveInHierarchy() || IsDestroyed())
        return;
    if (enabled && !m_enableCalled) {
        // Set before the call, so an OnEnable that disables the component again still gets its
        // OnDisable.
        m_enableCalled = true;
        RunGuarded([this] { OnEnable(); });
    } else if (!enabled && m_enableCalled) {
        m_enableCalled = false;
        RunGuarded([this] { OnDisable(); });
    }
}

void Component::OnHierarchyActiveChanged(bool active) {
    const std::shared_ptr<Object> keep = shared_from_this();
    if (active) {
        RunAwake();
        // Tested after Awake, which may have disabled or destroyed the component.
        if (m_enabled && !m_enableCalled && !IsDestroyed()) {
            m_enableCalled = true;
            RunGuarded([this] { OnEnable(); });
        }
    } else {
        // Deactivating the object ends its components' tasks.
        StopAllTasks();
        if (m_enableCalled) {
            // m_enabled is left alone, so reactivating the object enables the component again.
            m_enableCalled = false;
            RunGuarded([this] { OnDisable(); });
        }
    }
}

void Component::RunAwake() {
    if (m_awoken)
        return;
    m_awoken = true;
    RunGuarded([this] { Awake(); });
}

void Component::RunStart() {
    const std::shared_ptr<Object> keep = shared_from_this();
    m_started = true;
    RunGuarded([this] { Start(); });
}

void Component::StartTask(Task task) {
    World::Current().Tasks().Start(std::move(task), GetInstanceID());
}

void Component::StopAllTasks() {
    if (World::HasCurrent())
        World::Current().Tasks().StopAll(GetInstanceID());
}

size_t Component::RunningTaskCount() const {
    return World::HasCurrent() ? World::Current().Tasks().RunningCount(GetInstanceID()) : 0;
}

void Component::OnDestroyObject() {
    // OnDisable runs only if an OnEnable is unmatched, and OnDestroy only if Awake ran.
    if (m_enableCalled) {
        m_enableCalled = false;
        RunGuarded([this] { OnDisable(); });
    }
    if (m_awoken)
        RunGuarded([this] { OnDestroy(); });
    // Follows the last steps, so tasks they start are ended too; the owner is told afterwards, so
    // those steps still run while attached.
    StopAllTasks();
    if (m_owner)
        m_owner->RemoveComponent(this);
    if (World::HasCurrent())
        World::Current().UnregisterComponent(*this);
}

} // namespace Engine

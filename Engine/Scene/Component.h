#pragma once

#include "Engine/Core/Object.h"
#include "Engine/Tasks/Task.h"

namespace Engine {

class SceneObject;
class Transform;

// A behaviour attached to a scene object. The engine calls its steps in this order:
// Awake (creation), OnEnable, Start (before its first frame), Update (each frame),
// OnDisable, OnDestroy. OnValidate is the editor-change hook; tests call it directly.
// Each step runs at an error boundary.
class Component : public Object {
public:
    SceneObject& GetSceneObject() const { return *m_owner; }
    Transform& GetTransform() const;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Runs the task's first step at once, the rest from the frame loop.
    void StartTask(Task task);
    void StopAllTasks();
    size_t RunningTaskCount() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnValidate() {}

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class World;
    void OnDestroyObject() override;
    // Called when the owner's active-in-hierarchy state changes.
    void OnHierarchyActiveChanged(bool active);
    void RunAwake();
    void RunStart();

    SceneObject* m_owner = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enableCalled = false;
};

} // namespace Engine

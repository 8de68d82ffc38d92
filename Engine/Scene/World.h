#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Engine/Scene/SceneObject.h"
#include "Engine/Tasks/TaskScheduler.h"

namespace Engine {

// The running scene and its frame loop; one at a time is current. A frame: resume due
// tasks, start new components, per-frame steps, the frame's render hooks (cameras), then
// the destruction scheduled during the frame. Destroying the world destroys every object,
// resets the clocks and forgets the resource cache, so tests start clean.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static bool HasCurrent();

    // Runs one frame that took realDelta seconds of real time.
    void Step(double realDelta);
    // Runs frames of the given length until the condition holds or maxFrames have run;
    // returns whether it held.
    bool StepUntil(const std::function<bool()>& condition, double realDelta, int maxFrames);

    TaskScheduler& Tasks() { return m_tasks; }

    // Called at the start of each frame, before tasks resume, in the order added (input
    // is read here, so the frame's steps see what happened since the last frame).
    int AddFrameStartHook(std::function<void()> hook);
    void RemoveFrameStartHook(int token);

    // Called in each frame after the per-frame steps, in the order added.
    int AddRenderHook(std::function<void()> hook);
    void RemoveRenderHook(int token);

    // The first component of type T in creation order on an object active in hierarchy
    // (or any, on request).
    template <typename T>
    T* FindFirstObjectByType(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> FindObjectsByType(bool includeInactive = false) const;
    // The same into a list the caller keeps, so a per-frame search need not allocate.
    template <typename T>
    void FindObjectsByType(std::vector<T*>& out, bool includeInactive = false) const;

private:
    friend class SceneObject;
    friend class Component;
    void RegisterComponent(Component& component);
    void UnregisterComponent(Component& component);

    std::vector<Component*> m_components; // creation order; destroyed ones are nulled
    // Shared, so a pass runs each hook itself (a stateful hook keeps its state) while the hook
    // may remove itself or others.
    using Hooks = std::map<int, std::shared_ptr<std::function<void()>>>;
    Hooks m_frameStartHooks;
    Hooks m_renderHooks;
    int m_nextHookToken = 1;
    TaskScheduler m_tasks;
};

template <typename T>
T* World::FindFirstObjectByType(bool includeInactive) const {
    for (Component* c : m_components)
        if (auto* t = dynamic_cast<T*>(c); t && !c->IsDestroyed() &&
                                          (includeInactive || c->GetSceneObject().ActiveInHierarchy()))
            return t;
    return nullptr;
}

template <typename T>
std::vector<T*> World::FindObjectsByType(bool includeInactive) const {
    std::vector<T*> result;
    FindObjectsByType(result, includeInactive);
    return result;
}

template <typename T>
void World::FindObjectsByType(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    for (Component* c : m_components)
        if (auto* t = dynamic_cast<T*>(c); t && !c->IsDestroyed() &&
                                          (includeInactive || c->GetSceneObject().ActiveInHierarchy()))
            out.push_back(t);
}

} // namespace Engine

/*
 * Runs the frame loop over a component list that can change while it is walked. Removal leaves a
 * null in place and additions go to the end, so indices stay valid until the frame's last line
 * compacts the list. Hooks run from copies for the same reason.
 */
#include "Engine/Scene/World.h"

#include <algorithm>
#include <stdexcept>

#include "Engine/Core/ErrorBoundary.h"
#include "Engine/Core/Resources.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Time/Time.h"

namespace Engine {

namespace {
World* s_current = nullptr;
} // namespace

World::World() {
    // A throw here leaves the running world current, since the destructor does not run for a
    // failed constructor.
    if (s_current)
        throw std::logic_error("World::World(): a world is already running");
    s_current = this;
    Time::Reset();
}

World::~World() {
    m_tasks.Clear();
    Object::DestroyAll();
    // Cleared again because destroying objects can run code that starts tasks. s_current is reset
    // last, so that code can still reach the world.
    m_tasks.Clear();
    Resources::Reset();
    Time::Reset();
    s_current = nullptr;
}

World& World::Current() {
    if (!s_current)
        throw std::logic_error("World::Current(): no world is running");
    return *s_current;
}

bool World::HasCurrent() { return s_current != nullptr; }

void World::RegisterComponent(Component& component) { m_components.push_back(&component); }

void World::UnregisterComponent(Component& component) {
    std::replace(m_components.begin(), m_components.end(), &component, static_cast<Component*>(nullptr));
}

void World::Step(double realDelta) {
    Time::BeginFrame(realDelta);
    // A hook removed during the pass still runs in it, and one added waits for the next frame.
    const Hooks startHooks = m_frameStartHooks;
    for (auto& [token, hook] : startHooks)
        RunGuarded(*hook);
    m_tasks.ResumeDue();

    // Components added during this pass are started in the next frame.
    const size_t count = m_components.size();
    for (size_t i = 0; i < count; ++i) {
        // Read afresh by index, since a start may null entries or make the vector reallocate.
        Component* c = m_components[i];
        if (c && !c->m_started && c->IsActiveAndEnabled())
            c->RunStart();
    }
    // A second pass, so the starts of this frame are done before the first update.
    for (size_t i = 0; i < count; ++i) {
        Component* c = m_components[i];
        if (c && c->m_started && c->IsActiveAndEnabled()) {
            const std::shared_ptr<Object> keep = c->shared_from_this(); // Update may destroy it at once
            RunGuarded([c] { c->Update(); });
        }
    }

    const Hooks hooks = m_renderHooks;
    for (auto& [token, hook] : hooks)
        RunGuarded(*hook);

    Object::FlushScheduledDestruction();
    std::erase(m_components, nullptr);
}

bool World::StepUntil(const std::function<bool()>& condition, double realDelta, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition())
            return true;
        Step(realDelta);
    }
    // Checks the result of the last frame; with maxFrames 0 this is the sole check.
    return condition();
}

int World::AddFrameStartHook(std::function<void()> hook) {
    // Rising tokens make the map's key order the order of adding. Both hook kinds draw from the
    // same counter.
    const int token = m_nextHookToken++;
    m_frameStartHooks.emplace(token, std::make_shared<std::function<void()>>(std::move(hook)));
    return token;
}

void World::RemoveFrameStartHook(int token) { m_frameStartHooks.erase(token); }

int World::AddRenderHook(std::function<void()> hook) {
    const int token = m_nextHookToken++;
    m_renderHooks.emplace(token, std::make_shared<std::function<void()>>(std::move(hook)));
    return token;
}

void World::RemoveRenderHook(int token) { m_renderHooks.erase(token); }

} // namespace Engine

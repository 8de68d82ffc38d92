/*
 * Keeps the process-wide table of live objects and ends their lives. Construction assigns the
 * identifier and Register adds the strong reference; destruction, at once or through the scheduled
 * list, goes through DestroyImmediate, which runs the tear-down and drops that reference.
 */
#include "Engine/Core/Object.h"

#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace Engine {

namespace {
struct Registry {
    std::unordered_map<int32_t, std::shared_ptr<Object>> live;
    std::vector<int32_t> scheduled;
    int32_t nextId = 1;
};

// Built at first use, so an object created during static initialization still finds it ready.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}
} // namespace

Object::Object() {
    Registry& registry = TheRegistry();
    // Checked before the increment, which would otherwise overflow a signed integer.
    if (registry.nextId == std::numeric_limits<int32_t>::max())
        throw std::runtime_error("Object::Object(): instance identifiers exhausted");
    m_instanceId = registry.nextId++;
}

Object::~Object() = default;

void Object::Register(std::shared_ptr<Object> object) {
    TheRegistry().live.emplace(object->m_instanceId, std::move(object));
}

void Object::Destroy(const Object* object) {
    if (!object || object->m_destroyed || object->m_destroyScheduled)
        return;
    auto* mutableObject = const_cast<Object*>(object);
    mutableObject->m_destroyScheduled = true;
    // Stores the identifier, not the pointer: if the object is destroyed at once before the flush,
    // the lookup there simply finds nothing.
    TheRegistry().scheduled.push_back(object->m_instanceId);
}

void Object::DestroyImmediate(const Object* object) {
    if (!object || object->m_destroyed)
        return;
    Registry& registry = TheRegistry();
    auto it = registry.live.find(object->m_instanceId);
    if (it == registry.live.end())
        return;
    // Keep the object alive until its tear-down has returned.
    std::shared_ptr<Object> keep = it->second;
    // Set before the tear-down, so a tear-down that destroys this object again returns early, and
    // every Ref to it already counts as none.
    keep->m_destroyed = true;
    keep->OnDestroyObject();
    registry.live.erase(keep->m_instanceId);
}

void Object::FlushScheduledDestruction() {
    Registry& registry = TheRegistry();
    // Tear-downs may schedule more destruction; run until none is left.
    while (!registry.scheduled.empty()) {
        std::vector<int32_t> batch;
        // Swapped out because a tear-down may append to the scheduled list, which would invalidate
        // a loop running over it.
        batch.swap(registry.scheduled);
        for (int32_t id : batch) {
            auto it = registry.live.find(id);
            if (it != registry.live.end())
                DestroyImmediate(it->second.get());
        }
    }
}

void Object::DestroyAll() {
    Registry& registry = TheRegistry();
    while (!registry.live.empty()) {
        // A copy, because each destruction erases from the live map. An object destroyed meanwhile
        // by another's tear-down stays allocated here and is skipped by its flag.
        std::vector<std::shared_ptr<Object>> all;
        all.reserve(registry.live.size());
        for (auto& [id, object] : registry.live)
            all.push_back(object);
        for (auto& object : all)
            DestroyImmediate(object.get());
    }
    registry.scheduled.clear();
}

size_t Object::LiveCount() { return TheRegistry().live.size(); }

} // namespace Engine

#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

template <typename T> class Ref;

// Base of every engine object. Each has an instance identifier that is never 0 and never
// reused in the process. The process-wide registry holds the only strong reference; others
// hold Ref<T>, which counts a destroyed object as none.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int32_t GetInstanceID() const { return m_instanceId; }
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    // True once destroyed (at once or at the end of the frame it was scheduled in).
    bool IsDestroyed() const { return m_destroyed; }
    bool IsDestroyScheduled() const { return m_destroyScheduled; }

    // Creates a registered object. Construction arguments are forwarded.
    template <typename T, typename... Args>
    static Ref<T> Create(Args&&... args);

    // Schedules destruction for the end of the current frame. None or destroyed: nothing.
    static void Destroy(const Object* object);
    // Destroys at once.
    static void DestroyImmediate(const Object* object);
    // Runs the destruction scheduled so far; the frame loop calls it at the end of a frame.
    static void FlushScheduledDestruction();
    // Destroys every live object at once (the world's tear-down).
    static void DestroyAll();
    // Number of live objects, for leak tests.
    static size_t LiveCount();

protected:
    Object();
    // Subclasses release what they own here (components, children); called once.
    virtual void OnDestroyObject() {}

private:
    static void Register(std::shared_ptr<Object> object);

    int32_t m_instanceId;
    std::string m_name;
    bool m_destroyed = false;
    bool m_destroyScheduled = false;
};

} // namespace Engine

#include "Engine/Core/Ref.h"

namespace Engine {

template <typename T, typename... Args>
Ref<T> Object::Create(Args&&... args) {
    static_assert(std::is_base_of_v<Object, T>);
    std::shared_ptr<T> object(new T(std::forward<Args>(args)...));
    Register(object);
    return Ref<T>(object.get());
}

} // namespace Engine

#pragma once

#include <memory>
#include <type_traits>

#include "Engine/Core/Object.h"

namespace Engine {

// A handle to an engine object that tests liveness: a destroyed object counts as none,
// and none equals destroyed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // From a live object; a null pointer gives none.
    Ref(T* object) {
        if (object)
            if (auto shared = std::const_pointer_cast<Object>(static_cast<const Object*>(object)->weak_from_this().lock()))
                m_object = std::shared_ptr<T>(shared, object);
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const {
        T* object = m_object.lock().get();
        return object && !object->IsDestroyed() ? object : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    template <typename U>
    Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(Get())); }

    template <typename U>
    bool operator==(const Ref<U>& other) const { return Get() == other.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* other) const { return Get() == other; }

private:
    std::weak_ptr<T> m_object;
};

} // namespace Engine

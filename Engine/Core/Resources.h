#pragma once

#include <functional>
#include <string>

#include "Engine/Core/DataObject.h"

namespace Engine {

// Stored data objects found by resource name. The app registers what it ships; an object
// is made at its first lookup (and then enabled) and cached until destroyed or the cache is
// reset.
class Resources {
public:
    using Factory = std::function<Ref<DataObject>()>;

    static void Register(const std::string& name, Factory factory);
    static void Unregister(const std::string& name);

    // The cached object, made by its factory at the first lookup; none when no factory is
    // registered under the name or the object is not a T.
    template <typename T>
    static Ref<T> Load(const std::string& name) { return LoadObject(name).As<T>(); }
    static Ref<DataObject> LoadObject(const std::string& name);

    // Forgets every cached object and registration.
    static void Reset();
};

} // namespace Engine

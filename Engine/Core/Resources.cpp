/*
 * Maps names to factories and caches what they make. The cache holds a Ref, which does not keep
 * the object alive, so a destroyed object reads as none and the next lookup makes a new one.
 */
#include "Engine/Core/Resources.h"

#include <unordered_map>

namespace Engine {

namespace {
struct Entry {
    Resources::Factory factory;
    Ref<DataObject> cached;
};

std::unordered_map<std::string, Entry>& Entries() {
    static std::unordered_map<std::string, Entry> entries;
    return entries;
}
} // namespace

void Resources::Register(const std::string& name, Factory factory) {
    // Registering a name again also drops its cached Ref, but does not destroy the object.
    Entries()[name] = Entry{std::move(factory), {}};
}

void Resources::Unregister(const std::string& name) { Entries().erase(name); }

Ref<DataObject> Resources::LoadObject(const std::string& name) {
    auto it = Entries().find(name);
    if (it == Entries().end() || !it->second.factory)
        return {};
    if (!it->second.cached) {
        // Cached before OnEnable runs; a factory that returned none is tried again at the next
        // lookup.
        it->second.cached = it->second.factory();
        if (Ref<DataObject> loaded = it->second.cached)
            loaded->OnEnable();
    }
    return it->second.cached;
}

void Resources::Reset() { Entries().clear(); }

} // namespace Engine

/*
 * Interns shader parameter names as integer handles in one process-wide table, created on first
 * use. The map finds a name's handle and the deque finds a handle's name. Nothing here locks.
 */
#include "Engine/Gpu/ShaderParams.h"

#include <deque>
#include <stdexcept>
#include <unordered_map>

namespace Engine {
namespace {

struct Registry {
    std::unordered_map<std::string, int> ids;
    std::deque<std::string> names;  // index id - 1; deque keeps references stable
};

Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

int ShaderParams::PropertyToID(std::string_view name) {
    Registry& r = GetRegistry();
    std::string key(name);
    if (auto it = r.ids.find(key); it != r.ids.end())
        return it->second;
    r.names.push_back(key);
    // Taken after the push, so the first name gets handle 1 and sits at names[0]; 0 stays free as
    // an invalid handle.
    int id = static_cast<int>(r.names.size());
    r.ids.emplace(std::move(key), id);
    return id;
}

const std::string& ShaderParams::PropertyName(int id) {
    Registry& r = GetRegistry();
    if (id < 1 || static_cast<size_t>(id) > r.names.size())
        throw std::out_of_range("ShaderParams::PropertyName(): no parameter has handle " + std::to_string(id));
    return r.names[static_cast<size_t>(id) - 1];
}

} // namespace Engine

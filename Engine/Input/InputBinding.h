#pragma once

#include <string>
#include <string_view>

namespace Engine {

// One binding of an action to a control path, as the action asset lists it. A composite
// binding names its kind in path and binds nothing itself; its parts follow it.
struct InputBinding {
    std::string name;
    std::string id;
    std::string path;
    std::string interactions;
    std::string processors;
    std::string groups; // binding groups separated by ';', empty items meaning nothing
    std::string action;
    bool isComposite = false;
    bool isPartOfComposite = false;

    // Whether group is one of the ';'-separated groups (exact match).
    bool InGroup(std::string_view group) const;
};

} // namespace Engine

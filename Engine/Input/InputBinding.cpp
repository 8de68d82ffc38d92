/*
 * Tests whether a binding's groups contain a name by cutting one item after another off a view of
 * the list.
 */
#include "Engine/Input/InputBinding.h"

namespace Engine {

bool InputBinding::InGroup(std::string_view group) const {
    // Otherwise an empty name would match the empty item in "A;;B".
    if (group.empty())
        return false;
    std::string_view rest = groups;
    while (true) {
        const size_t end = rest.find(';');
        if (rest.substr(0, end) == group)
            return true;
        if (end == std::string_view::npos)
            return false;
        rest.remove_prefix(end + 1);
    }
}

} // namespace Engine

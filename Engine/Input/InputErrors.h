#pragma once

#include <stdexcept>

namespace Engine {

// A map, action, control scheme or control that was looked up by name and is not there.
class InputNotFoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Engine

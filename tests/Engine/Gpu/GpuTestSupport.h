#pragma once

#include <stdexcept>
#include <string>

#include "Engine/Gpu/ShaderParams.h"

namespace Engine {

// Handles of the test kernels' parameters.
inline const int k_first = ShaderParams::PropertyToID("e_first");
inline const int k_count = ShaderParams::PropertyToID("e_count");
inline const int k_value = ShaderParams::PropertyToID("e_value");
inline const int k_out = ShaderParams::PropertyToID("b_out");

// The message of what f throws, or "<no error>" when it returns.
template <class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no error>";
}

} // namespace Engine

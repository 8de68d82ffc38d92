#pragma once

#include <exception>
#include <utility>

#include "Engine/Log/Log.h"

namespace Engine {

// Logs an escaping error at error level with its message.
void LogEscapedError(std::exception_ptr error);

// Runs f at an error boundary (a handler, a per-frame step, a task step): an escaping
// error is logged and ends only that call. Returns false when f threw.
template <typename F>
bool RunGuarded(F&& f) noexcept {
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        LogEscapedError(std::current_exception());
        return false;
    }
}

} // namespace Engine

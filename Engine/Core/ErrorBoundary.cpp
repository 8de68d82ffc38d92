/*
 * Rethrows the captured exception so that ordinary catch clauses can tell whether it carries a
 * message.
 */
#include "Engine/Core/ErrorBoundary.h"

#include <stdexcept>

namespace Engine {

void LogEscapedError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error(e.what());
    } catch (...) {
        Log::Error("unknown error");
    }
}

} // namespace Engine

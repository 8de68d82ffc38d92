/*
 * Finds the per-user folder for cached files and creates it before handing out its path, so a
 * caller can write there at once.
 */
#include "Engine/IO/Application.h"

#include <cstdlib>
#include <system_error>

#include "Engine/Core/Errors.h"

namespace Engine {

namespace {
std::filesystem::path CacheRoot() {
    // Relative values are ignored, as the XDG base-directory rules ask.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".cache";
    return std::filesystem::temp_directory_path();
}
} // namespace

std::filesystem::path Application::TemporaryCachePath() {
    const std::filesystem::path path = CacheRoot() / "orvex";
    std::error_code error;
    // create_directories also returns false for a folder that already exists, so failure is judged
    // by the error code and not by the result.
    std::filesystem::create_directories(path, error);
    if (error)
        throw FileError("Application::TemporaryCachePath(): cannot create '" + path.string() + "': " + error.message());
    return path;
}

} // namespace Engine
